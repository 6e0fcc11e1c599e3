import type { FilterOption } from '../model/gallery';
import styles from './GalleryView.module.css';

interface Props {
  value: string;
  onChange: (value: string) => void;
  options: readonly FilterOption[];
  /** Names the drop-down for assistive technology; there is no visible caption. */
  label: string;
}

export function FilterSelect({ value, onChange, options, label }: Props) {
  return (
    <select className={styles.select} value={value} aria-label={label} onChange={(e) => onChange(e.target.value)}>
      {options.map((o) => (
        <option key={o.value} value={o.value}>
          {o.label}
        </option>
      ))}
    </select>
  );
}
