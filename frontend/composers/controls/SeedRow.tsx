import { controls } from '../../widgets';
import styles from './SeedRow.module.css';

export interface SeedRowProps {
  label: string;
  placeholder: string;
  randomLabel: string;
  value: string;
  onChange: (text: string) => void;
}

/** The seed field; empty means a random seed. */
export function SeedRow({ label, placeholder, randomLabel, value, onChange }: SeedRowProps) {
  return (
    <div className={styles.row}>
      <span className={`${controls.heading} ${styles.label}`}>{label}</span>
      <input
        type="number"
        min={0}
        step={1}
        className={styles.input}
        aria-label={label}
        placeholder={placeholder}
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
      {value !== '' && (
        <button type="button" className={styles.random} onClick={() => onChange('')}>
          {randomLabel}
        </button>
      )}
    </div>
  );
}
