// New width and height for the picture, with the aspect lock and four presets.
import { useState } from 'react';
import { Modal } from '../../shell/dialogs';
import { lockedHeight, lockedWidth, presetSize, RESIZE_PRESETS, type Picture, type ResizeSize } from '../model';
import { useRetouchStore } from '../store';
import styles from './Retouch.module.css';

export function ResizeDialog({ open, onClose }: { open: boolean; onClose(): void }) {
  const image = useRetouchStore((r) => r.currentImage);
  const error = useRetouchStore((r) => r.resizeError);
  const current: ResizeSize = image ? { width: image.width, height: image.height } : { width: 0, height: 0 };
  const [size, setSize] = useState<ResizeSize>({ width: 0, height: 0 });
  const [lock, setLock] = useState(true);
  // Each opening, and each new picture while open, starts from the picture's own size.
  const [sizedFor, setSizedFor] = useState<Picture | null>(null);
  const opened = open ? image : null;
  if (opened !== sizedFor) {
    setSizedFor(opened);
    if (opened) setSize(current);
  }

  const setWidth = (width: number) => setSize({ width, height: (lock && lockedHeight(width, current)) || size.height });
  const setHeight = (height: number) => setSize({ width: (lock && lockedWidth(height, current)) || size.width, height });
  const apply = async () => {
    if (await useRetouchStore.getState().resizeImage(size.width, size.height)) onClose();
  };

  return (
    <Modal open={open} onClose={onClose} title="Resize Image">
      <div className={styles.modalBody}>
        <span>
          Current: {current.width} x {current.height}
        </span>
        <label>
          Width <input type="number" min={1} value={size.width} onChange={(e) => setWidth(Number(e.target.value))} />
        </label>
        <label>
          Height <input type="number" min={1} value={size.height} onChange={(e) => setHeight(Number(e.target.value))} />
        </label>
        <label>
          <input type="checkbox" checked={lock} onChange={(e) => setLock(e.target.checked)} /> Lock aspect ratio
        </label>
        <div className={styles.row}>
          {RESIZE_PRESETS.map((f) => (
            <button className={styles.button} key={f} type="button" onClick={() => setSize(presetSize(f, current))}>
              {f * 100}%
            </button>
          ))}
        </div>
        {error && <p className={styles.error}>{error}</p>}
        <div className={styles.row}>
          <button className={styles.button} type="button" onClick={onClose}>
            Cancel
          </button>
          <button className={styles.button} type="button" onClick={() => void apply()}>
            Apply
          </button>
        </div>
      </div>
    </Modal>
  );
}
