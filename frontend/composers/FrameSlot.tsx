import { AnimatePresence, motion } from 'motion/react';
import { useEffect, useRef, useState, type DragEvent } from 'react';
import { useEscapeKey } from '../shell/dialogs';
import styles from './FrameSlot.module.css';

export interface FrameSlotProps {
  label: string;
  optional?: boolean;
  previewUrl: string;
  onClear: () => void;
  onGalleryPick: () => void;
  onUpload: () => void;
  onDropFile: (file: File) => void;
  uploading: boolean;
}

/** A picture slot for a video's first or last frame. */
export function FrameSlot({ label, optional, previewUrl, onClear, onGalleryPick, onUpload, onDropFile, uploading }: FrameSlotProps) {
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
    if (file && file.type.startsWith('image/')) onDropFile(file);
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
                onClear();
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
          <motion.div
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
                onGalleryPick();
              }}
            >
              Gallery
            </button>
            <button
              type="button"
              role="menuitem"
              disabled={uploading}
              onClick={() => {
                setMenuOpen(false);
                onUpload();
              }}
            >
              {uploading ? 'Uploading...' : 'Upload'}
            </button>
            <button type="button" role="menuitem" className={styles.cancel} onClick={() => setMenuOpen(false)}>
              Cancel
            </button>
          </motion.div>
        )}
      </AnimatePresence>
    </div>
  );
}
