import { pressable } from '../../widgets';
import type { StoryboardProject } from '../model/records';
import { projectDate, projectStatusLabel, projectTitle } from '../model/texts';
import styles from './StoryboardView.module.css';

export interface ProjectGridProps {
  projects: StoryboardProject[];
  onOpen: (id: string) => void;
  onCreate: () => void;
  onCreateManual: () => void;
  onDelete: (id: string) => void;
}

export function ProjectGrid({ projects, onOpen, onCreate, onCreateManual, onDelete }: ProjectGridProps) {
  return (
    <div className={styles.grid}>
      <button type="button" className={`${styles.card} ${styles.newCard}`} onClick={onCreate}>
        <span className={styles.plus}>+</span>New AI Project
      </button>
      <button type="button" className={`${styles.card} ${styles.newCard}`} onClick={() => onCreateManual()}>
        <span className={styles.plus}>+</span>Manual Project
      </button>
      {projects.map((p) => (
        <div key={p.id} className={styles.card} data-project={p.id} {...pressable(() => onOpen(p.id))}>
          <div className={styles.title}>{projectTitle(p)}</div>
          {p.concept && <div className={styles.clamp}>{p.concept}</div>}
          <div className={styles.row}>
            <span className={`${styles.badge} ${p.status !== 'concept' ? styles.badgeOn : ''}`}>
              {projectStatusLabel(p.status ?? 'concept')}
            </span>
            {p.mode === 'manual' && <span className={styles.badge}>Manual</span>}
            <span className={styles.muted}>{projectDate(p.updated_at)}</span>
            <button
              type="button"
              className={styles.bin}
              title="Delete project"
              aria-label="Delete project"
              onClick={(e) => {
                e.stopPropagation();
                onDelete(p.id);
              }}
            >
              <svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2">
                <path d="M3 6h18M8 6V4h8v2M6 6l1 14h10l1-14" />
              </svg>
            </button>
          </div>
        </div>
      ))}
    </div>
  );
}
