import { useState } from 'react';
import { createPortal } from 'react-dom';
import { flushVram } from '../api/client';
import { showToast } from '../feedback/toast';
import { useUiStore } from '../stores/uiStore';
import { useFocusHold } from '../dialogs/useFocusHold';
import styles from './VramAlert.module.css';

/** Blocking dialog shown when the server refused a job to protect the graphics memory. */
export function VramAlert() {
  const alert = useUiStore((state) => state.vramAlert);
  const setVramAlert = useUiStore((state) => state.setVramAlert);
  const setMode = useUiStore((state) => state.setMode);
  const [flushing, setFlushing] = useState(false);
  const box = useFocusHold<HTMLDivElement>(alert !== null);
  if (alert === null) return null;

  const close = () => setVramAlert(null);
  const flush = async () => {
    setFlushing(true);
    try {
      const result = await flushVram();
      showToast(`VRAM flushed: ${result.before_gb} GB -> ${result.after_gb} GB free`, 'success');
      close();
    } catch {
      showToast('Failed to flush VRAM', 'error');
    } finally {
      setFlushing(false);
    }
  };

  return createPortal(
    <div
      className={styles.backdrop}
      onClick={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div ref={box} className={styles.box} role="alertdialog" aria-labelledby="vram-alert-title">
        <svg className={styles.icon} viewBox="0 0 24 24" width="32" height="32" aria-hidden="true">
          <path
            d="M12 3 2 20h20L12 3zm0 6v5m0 3v.5"
            fill="none"
            stroke="currentColor"
            strokeWidth="1.5"
            strokeLinecap="round"
            strokeLinejoin="round"
          />
        </svg>
        <h2 id="vram-alert-title" className={styles.title}>
          GPU Memory Full
        </h2>
        <p className={styles.text}>Not enough VRAM to continue. The operation was blocked to prevent a system crash.</p>
        <div className={styles.buttons}>
          <button type="button" className={styles.flush} disabled={flushing} onClick={() => void flush()}>
            {flushing ? 'Flushing...' : 'Flush VRAM'}
          </button>
          <button
            type="button"
            className={styles.gallery}
            onClick={() => {
              close();
              setMode('gallery');
            }}
          >
            Switch to Gallery
          </button>
          <button type="button" className={styles.dismiss} onClick={close}>
            Dismiss
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
