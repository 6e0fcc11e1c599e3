import type { QueueItem } from '../../shell/api/types';
import { jobStatusText } from '../../shell/layout/modeConfig';
import styles from './OutputCanvas.module.css';

export function QueueStatusLabel({ item }: { item: Pick<QueueItem, 'mode' | 'status' | 'style'> }) {
  return <span className={styles.statusLabel}>{jobStatusText(item)}</span>;
}
