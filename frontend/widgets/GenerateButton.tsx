import { queuedBadge } from '../shell/format';
import { m } from '../shell/motion';
import { useQueueStore } from '../shell/stores';
import styles from './GenerateButton.module.css';

export interface GenerateButtonProps {
  label: string;
  /**
   * The label while jobs wait or run, from the queue's count as shown ("3", "5+"). The button
   * follows the queue itself, so a count that changes redraws the button, not its composer.
   */
  counted?: (badge: string) => string;
  disabled: boolean;
  onClick: () => void;
  height: number;
  /** The keys that also submit, named in the tooltip; "" for none. */
  shortcut?: string;
}

/** The panel's large accent button; a four-pointed star follows its text. */
export function GenerateButton({ label: idle, counted, disabled, onClick, height, shortcut = 'Ctrl+Enter' }: GenerateButtonProps) {
  const badge = useQueueStore((s) => (counted ? queuedBadge(s.items) : null));
  const label = counted && badge ? counted(badge) : idle;
  return (
    <m.button
      type="button"
      className={styles.button}
      style={{ height }}
      title={shortcut ? `${label} (${shortcut})` : undefined}
      disabled={disabled}
      whileTap={disabled ? undefined : { scale: 0.95 }}
      onClick={onClick}
    >
      <span>{label}</span>
      <span className={styles.star} aria-hidden="true">
        ✦
      </span>
    </m.button>
  );
}
