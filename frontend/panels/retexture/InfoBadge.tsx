import { useState, type ReactNode } from 'react';
import { useEscapeKey } from '../../shell/dialogs';
import styles from './RetexturePanel.module.css';

/**
 * The "i" badge beside the prompt. Its note opens on a click and stays open while the pointer
 * is over badge or note, so a button inside the note can be pressed.
 */
export function InfoBadge({ active, label, children }: { active: boolean; label: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  useEscapeKey(() => setOpen(false), open);
  return (
    <span className={styles.infoWrap} onMouseLeave={() => setOpen(false)}>
      <button
        type="button"
        aria-label={label}
        aria-expanded={open}
        className={active ? `${styles.info} ${styles.infoOn}` : styles.info}
        onClick={() => setOpen(!open)}
      >
        i
      </button>
      {open && (
        <span className={styles.advice} role="note">
          {children}
        </span>
      )}
    </span>
  );
}
