import { controls, useSeedField } from '../../widgets';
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
  const seed = useSeedField(value, onChange);
  return (
    <div className={styles.field}>
      <div className={styles.row}>
        <span className={`${controls.heading} ${styles.label}`}>{label}</span>
        <input {...seed.input} className={styles.input} aria-label={label} placeholder={placeholder} />
        {value !== '' && (
          <button type="button" className={styles.random} onClick={seed.clear}>
            {randomLabel}
          </button>
        )}
      </div>
      {seed.note && (
        <span className={controls.note} role="status">
          {seed.note}
        </span>
      )}
    </div>
  );
}
