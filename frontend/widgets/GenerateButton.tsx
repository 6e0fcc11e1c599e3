import { m } from '../shell/motion';
import styles from './GenerateButton.module.css';

export interface GenerateButtonProps {
  label: string;
  disabled: boolean;
  onClick: () => void;
  height: number;
  /** The keys that also submit, named in the tooltip; "" for none. */
  shortcut?: string;
}

/** The panel's large accent button; a four-pointed star follows its text. */
export function GenerateButton({ label, disabled, onClick, height, shortcut = 'Ctrl+Enter' }: GenerateButtonProps) {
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
