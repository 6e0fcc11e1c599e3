import { baseModelLabel } from './model/catalogue';
import styles from './StylesView.module.css';

export function BaseModelChip({ name }: { name?: string }) {
  return name ? <span className={`${styles.chip} ${styles.baseChip}`}>{baseModelLabel(name)}</span> : null;
}

/** Trigger words as chips; `limit` shows the first few and counts the rest. */
export function WordChips({ words, limit }: { words: readonly string[]; limit?: number }) {
  const shown = limit === undefined ? words : words.slice(0, limit);
  const more = words.length - shown.length;
  return (
    <span className={styles.chips}>
      {shown.map((word) => (
        <span key={word} className={styles.chip}>
          {word}
        </span>
      ))}
      {more > 0 && <span className={styles.chip}>+{more}</span>}
    </span>
  );
}

export function EyeButton({ revealed, onToggle }: { revealed: boolean; onToggle: () => void }) {
  return (
    <button
      type="button"
      className={styles.eye}
      title={revealed ? 'Hide' : 'Show NSFW content'}
      aria-label={revealed ? 'Hide' : 'Show NSFW content'}
      onClick={(e) => {
        e.stopPropagation();
        onToggle();
      }}
    >
      <svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" aria-hidden>
        <path d="M1 12s4-8 11-8 11 8 11 8-4 8-11 8S1 12 1 12z" />
        <circle cx="12" cy="12" r="3" />
        {revealed && <line x1="3" y1="3" x2="21" y2="21" />}
      </svg>
    </button>
  );
}
