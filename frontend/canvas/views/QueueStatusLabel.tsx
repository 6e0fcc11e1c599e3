import { queueStatusText } from '../../shell/format';
import styles from './OutputCanvas.module.css';

export function QueueStatusLabel({ status }: { status: string }) {
  return <span className={styles.statusLabel}>{queueStatusText(status)}</span>;
}
