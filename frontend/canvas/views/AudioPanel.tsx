import { NoteIcon } from './icons';
import styles from './OutputCanvas.module.css';

export function AudioPanel({ src }: { src: string }) {
  return (
    <div className={styles.audioPanel}>
      <span className={styles.audioIcon}>
        <NoteIcon size={64} />
      </span>
      <audio className={styles.audio} src={src} controls autoPlay />
    </div>
  );
}
