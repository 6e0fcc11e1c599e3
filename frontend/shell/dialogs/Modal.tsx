import { AnimatePresence, m } from '../motion';
import { useEffect, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import frame from './dialogFrame.module.css';
import styles from './Modal.module.css';
import { DIALOG_OPENING_MS } from './useBackdropBlur';
import { useBlurredDialogBox } from './useDialogBox';

const EASE_SNAP = [0.16, 1, 0.3, 1] as const;

export interface ModalProps {
  open: boolean;
  onClose: () => void;
  title?: string;
  children?: ReactNode;
}

/** The dialog frame. It never closes itself: the owner clears `open` in `onClose`. */
// Open dialogs, the latest last: one Escape closes only the dialog on top.
const openDialogs: object[] = [];

export function Modal({ open, onClose, title, children }: ModalProps) {
  const [boxRef, blurred] = useBlurredDialogBox<HTMLDivElement>(open);
  useEffect(() => {
    if (!open) return;
    const token = {};
    openDialogs.push(token);
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && openDialogs[openDialogs.length - 1] === token) {
        // Caught on the way down and marked handled, so the page-wide Escape (which
        // skips handled presses) does not also act on what lies below the dialog.
        event.preventDefault();
        onClose();
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      openDialogs.splice(openDialogs.indexOf(token), 1);
    };
  }, [open, onClose]);

  return createPortal(
    <AnimatePresence>
      {open && (
        <m.div
          className={`${frame.backdrop} ${styles.backdrop}`}
          data-blurred={blurred || undefined}
          initial={{ opacity: 0 }}
          animate={{ opacity: 1 }}
          exit={{ opacity: 0 }}
          transition={{ duration: 0.2 }}
          onClick={(event) => {
            if (event.target === event.currentTarget) onClose();
          }}
        >
          <m.div
            ref={boxRef}
            role="dialog"
            aria-modal="true"
            aria-label={title}
            className={`${frame.box} ${styles.box}`}
            initial={{ opacity: 0, scale: 0.95 }}
            animate={{ opacity: 1, scale: 1 }}
            exit={{ opacity: 0, scale: 0.95 }}
            transition={{ duration: DIALOG_OPENING_MS / 1000, ease: EASE_SNAP }}
          >
            {title !== undefined && (
              <div className={`${frame.header} ${styles.header}`}>
                <h2 className={`${frame.title} ${styles.title}`}>{title}</h2>
                <button type="button" className={`${frame.close} ${styles.close}`} aria-label="Close" onClick={onClose}>
                  ×
                </button>
              </div>
            )}
            <div className={styles.body}>{children}</div>
          </m.div>
        </m.div>
      )}
    </AnimatePresence>,
    document.body,
  );
}
