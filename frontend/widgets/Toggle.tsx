import styles from './Toggle.module.css';

export interface ToggleProps {
  checked: boolean;
  onChange: (next: boolean) => void;
  label?: string;
  sublabel?: string;
}

/** A labelled on/off switch; the value belongs to the caller. */
export function Toggle({ checked, onChange, label, sublabel }: ToggleProps) {
  return (
    // The row is a plain element, not a <label>: a label would forward its click to the
    // button and flip the switch twice.
    <div className={styles.row} onClick={() => onChange(!checked)}>
      {(label || sublabel) && (
        <span className={styles.texts}>
          {label && <span className={styles.label}>{label}</span>}
          {sublabel && <span className={styles.sublabel}>{sublabel}</span>}
        </span>
      )}
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-label={label}
        className={checked ? `${styles.track} ${styles.on}` : styles.track}
        onClick={(e) => {
          e.stopPropagation();
          onChange(!checked);
        }}
      >
        <span className={styles.thumb} />
      </button>
    </div>
  );
}
