import { AnimatePresence, m } from '../../shell/motion';
import { useEffect, useRef, useState, type DragEvent } from 'react';
import { useEscapeKey } from '../../shell/dialogs';
import type { MediaSlot } from './useMediaSlot';
import styles from './FrameSlot.module.css';

export interface FrameSlotProps {
  label: string;
  optional?: boolean;
  slot: MediaSlot<{ previewUrl: string }>;
}

/** A picture slot (a video's first or last frame): a menu to pick or upload, and a drop target. */
export function FrameSlot({ label, optional, slot }: FrameSlotProps) {
  const previewUrl = slot.value?.previewUrl ?? '';
  const [menuOpen, setMenuOpen] = useState(false);
  const [dragOver, setDragOver] = useState(false);
  const slotRef = useRef<HTMLDivElement>(null);
  useEscapeKey(() => setMenuOpen(false), menuOpen);

  useEffect(() => {
    if (!menuOpen) return;
    const onDown = (e: MouseEvent) => {
      if (!slotRef.current?.contains(e.target as Node)) setMenuOpen(false);
    };
    window.addEventListener('mousedown', onDown);
    return () => window.removeEventListener('mousedown', onDown);
  }, [menuOpen]);

  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    setDragOver(false);
    const file = e.dataTransfer.files[0];
    if (file && file.type.startsWith('image/')) void slot.upload(file);
  };

  return (
    <div className={styles.wrap} ref={slotRef}>
      <span className={styles.label}>
        {label}
        {optional && <em className={styles.optional}> (optional)</em>}
      </span>
      <div
        className={[styles.slot, dragOver ? styles.dragOver : '', previewUrl ? styles.filled : ''].join(' ')}
        data-testid={`frame-slot-${label.toLowerCase()}`}
        role={previewUrl ? undefined : 'button'}
        tabIndex={previewUrl ? undefined : 0}
        aria-label={previewUrl ? undefined : `Add ${label.toLowerCase()} frame`}
        onClick={() => !previewUrl && setMenuOpen((o) => !o)}
        onDragOver={(e) => {
          e.preventDefault();
          setDragOver(true);
        }}
        onDragLeave={() => setDragOver(false)}
        onDrop={onDrop}
      >
        {previewUrl ? (
          <>
            <img className={styles.preview} src={previewUrl} alt={`${label} frame`} draggable={false} />
            <button
              type="button"
              className={styles.clear}
              aria-label={`Clear ${label.toLowerCase()} frame`}
              onClick={(e) => {
                e.stopPropagation();
                slot.clear();
              }}
            >
              ×
            </button>
          </>
        ) : (
          <span className={styles.add}>
            <span className={styles.plus}>+</span>
            <span>Add</span>
          </span>
        )}
      </div>
      <AnimatePresence>
        {menuOpen && (
          <m.div
            className={styles.menu}
            role="menu"
            initial={{ opacity: 0 }}
            animate={{ opacity: 1 }}
            exit={{ opacity: 0 }}
            transition={{ duration: 0.12 }}
          >
            <button
              type="button"
              role="menuitem"
              onClick={() => {
                setMenuOpen(false);
                slot.openPicker();
              }}
            >
              Gallery
            </button>
            <button
              type="button"
              role="menuitem"
              disabled={slot.uploading}
              onClick={() => {
                setMenuOpen(false);
                slot.chooseFile();
              }}
            >
              {slot.uploading ? 'Uploading...' : 'Upload'}
            </button>
            <button type="button" role="menuitem" className={styles.cancel} onClick={() => setMenuOpen(false)}>
              Cancel
            </button>
          </m.div>
        )}
      </AnimatePresence>
    </div>
  );
}
