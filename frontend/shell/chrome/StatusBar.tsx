import type { QueueItem } from '../api/types';
import { activeCount, GENERATING_STATUSES, humanizeKey, ownEntry, PHASE_LABEL_KEYS, statusBarPercent } from '../format';
import { useI18n } from '../i18n/context';
import type { Translate } from '../i18n/translate';
import { useQueueStore } from '../stores/queueStore';
import styles from './StatusBar.module.css';

export function statusBarJob(items: readonly QueueItem[]): QueueItem | undefined {
  return items.find((item) => GENERATING_STATUSES.has(item.status));
}

export function phaseLabel(phase: string | undefined, t: Translate): string {
  if (!phase) return '';
  const key = ownEntry(PHASE_LABEL_KEYS, phase);
  return key ? t(key) : humanizeKey(phase);
}

export function StatusBar() {
  const { t } = useI18n();
  // What it shows, not the job: a step of the shown job redraws the bar's fill alone.
  const phase = useQueueStore((state) => statusBarJob(state.items)?.progress?.phase);
  const active = useQueueStore((state) => activeCount(state.items));
  const total = useQueueStore((state) => state.items.length);
  return (
    <footer className={styles.bar}>
      <span className={styles.label} data-testid="status-label">
        {phaseLabel(phase, t)}
      </span>
      <StatusFill />
      <span className={styles.count} data-testid="status-count">
        {active > 0 ? `${active} / ${total}` : ''}
      </span>
    </footer>
  );
}

function StatusFill() {
  const percent = useQueueStore((state) => {
    const job = statusBarJob(state.items);
    return job ? statusBarPercent(job) : 0;
  });
  return (
    <span className={styles.track}>
      {percent > 0 && <span className={styles.fill} style={{ transform: `scaleX(${Math.min(percent, 100) / 100})` }} />}
    </span>
  );
}
