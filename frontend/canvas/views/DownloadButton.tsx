import { DownloadIcon } from './icons';
import styles from './actions.module.css';

/** A link the web view downloads under the given name. */
export function DownloadButton({ url, filename }: { url: string; filename: string }) {
  return (
    <a className={styles.iconButton} href={url} download={filename} aria-label="Download" title="Download">
      <DownloadIcon />
    </a>
  );
}
