import styles from './StoryboardView.module.css';

export interface ChipRowProps<K extends string> {
  label?: string;
  options: ReadonlyArray<readonly [K, string, string?]>;
  value: K | null | undefined;
  onChange: (key: K) => void;
}

/** A labelled row of chips, the current one marked. */
export function ChipRow<K extends string>({ label, options, value, onChange }: ChipRowProps<K>) {
  return (
    <div>
      {label && <div className={styles.label}>{label}</div>}
      <div className={styles.chips}>
        {options.map(([key, text, tip]) => (
          <button
            key={key}
            type="button"
            title={tip}
            aria-pressed={key === value}
            className={`${styles.chip} ${key === value ? styles.chipOn : ''}`}
            onClick={() => onChange(key)}
          >
            {text}
          </button>
        ))}
      </div>
    </div>
  );
}
