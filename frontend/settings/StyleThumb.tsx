import { useState } from 'react';
import { resolveServerUrl } from '../shell/api/config';
import styles from './StylesView.module.css';

export interface StyleThumbProps {
  url?: string;
  blurred?: boolean;
  /** What shows without a picture: the cards' faint "S" or the details' "No preview". */
  empty?: 'letter' | 'text';
  lazy?: boolean;
}

export function StyleThumb({ url, blurred = false, empty = 'letter', lazy = true }: StyleThumbProps) {
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  if (!url || failedUrl === url) {
    return (
      <div className={styles.thumbEmpty} data-testid="thumb-placeholder">
        {empty === 'letter' ? <span className={styles.thumbLetter}>S</span> : 'No preview'}
      </div>
    );
  }
  return (
    <img
      className={blurred ? `${styles.thumb} ${styles.blurred}` : styles.thumb}
      src={resolveServerUrl(url)}
      alt=""
      loading={lazy ? 'lazy' : undefined}
      data-blurred={blurred || undefined}
      onError={() => setFailedUrl(url)}
    />
  );
}
