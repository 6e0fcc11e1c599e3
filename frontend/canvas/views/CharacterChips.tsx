import type { CharacterChip } from '../model/info';
import styles from './CharacterChips.module.css';

export function CharacterChips({ chips }: { chips: readonly CharacterChip[] }) {
  return (
    <span className={styles.chips}>
      {chips.map((c) => (
        <span key={c.id} className={styles.chip}>
          {c.thumbnailUrl && <img className={styles.thumb} src={c.thumbnailUrl} alt="" />}
          {c.name}
        </span>
      ))}
    </span>
  );
}
