import { phaseLabel, stepPercent, videoProgressPercent } from '../../shell/format';
import styles from './GenerationProgress.module.css';

interface Props {
  step?: number;
  total?: number;
  phase?: string;
  isVideo: boolean;
  complete?: boolean;
}

export function GenerationProgress({ step, total, phase, isVideo, complete = false }: Props) {
  const label = complete ? '' : phaseLabel(phase, isVideo);
  const percent = complete ? 100 : isVideo ? videoProgressPercent(phase, step, total) : stepPercent(step, total);
  return (
    <div className={styles.progress} data-testid="generation-progress">
      <span className={styles.label}>{label}</span>
      {percent != null && (
        <div className={styles.track} role="progressbar" aria-valuenow={Math.round(percent)} aria-valuemin={0} aria-valuemax={100}>
          {/* A scaled fill is drawn by the compositor alone: no layout or paint per update. */}
          <div
            className={isVideo ? `${styles.fill} ${styles.videoFill}` : styles.fill}
            style={{ transform: `scaleX(${Math.min(Math.max(percent, 0), 100) / 100})` }}
          />
        </div>
      )}
    </div>
  );
}
