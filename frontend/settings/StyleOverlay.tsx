import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useDialogBox, useEscapeKey } from '../shell/dialogs';
import styles from './StylesView.module.css';

/** A full-window layer closed by a click outside its box, its "×" or Escape. */
export function StyleOverlay({
  label,
  onClose,
  wide = false,
  children,
}: {
  label: string;
  onClose: () => void;
  wide?: boolean;
  children: ReactNode;
}) {
  useEscapeKey(onClose);
  const dialogBox = useDialogBox<HTMLDivElement>();
  return createPortal(
    <div
      className={styles.overlay}
      onClick={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        ref={dialogBox}
        role="dialog"
        aria-label={label}
        className={wide ? `${styles.overlayBox} ${styles.detailBox}` : styles.overlayBox}
      >
        <button type="button" className={styles.overlayClose} aria-label="Close" onClick={onClose}>
          ×
        </button>
        {children}
      </div>
    </div>,
    document.body,
  );
}
