import { useState } from 'react';
import { outputUrl } from '../shell/api/client';
import type { OutputRecord } from '../shell/api/types';
import { useDialogBox, useEscapeKey } from '../shell/dialogs';
import styles from './GalleryPicker.module.css';

export const galleryPickerPageSize = 15;

export interface GalleryPickerProps {
  open: boolean;
  title: string;
  items: readonly OutputRecord[];
  mediaType: 'image' | 'video' | 'audio';
  selectedFilename?: string | null;
  emptyMessage?: string;
  onSelect: (item: OutputRecord) => void;
  onClose: () => void;
}

function NoteIcon() {
  return (
    <svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
      <path
        d="M9 18V5l11-2v13M9 18a3 3 0 1 1-6 0 3 3 0 0 1 6 0zm11-2a3 3 0 1 1-6 0 3 3 0 0 1 6 0z"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.6"
      />
    </svg>
  );
}

/** Picks one finished output from the list the caller hands in. */
export function GalleryPicker({ open, title, items, mediaType, selectedFilename, emptyMessage, onSelect, onClose }: GalleryPickerProps) {
  // Lives while the picker stays mounted, across closing and opening.
  const [shown, setShown] = useState(galleryPickerPageSize);
  // Escape closes the picker alone, not the panel it was opened from.
  useEscapeKey(onClose, open);
  // The keyboard stays inside the picker, and goes back where it was once it closes.
  const dialogBox = useDialogBox<HTMLDivElement>(open);
  if (!open) return null;

  const choose = (item: OutputRecord) => {
    onSelect(item);
    onClose();
  };
  const visible = mediaType === 'audio' ? items : items.slice(0, shown);

  return (
    <div className={styles.overlay} onClick={onClose} data-testid="gallery-picker">
      <div ref={dialogBox} className={styles.dialog} role="dialog" aria-label={title} onClick={(e) => e.stopPropagation()}>
        <div className={styles.header}>
          <span className={styles.title}>{title}</span>
          <button type="button" className={styles.close} onClick={onClose}>
            Close
          </button>
        </div>
        {items.length === 0 ? (
          <div className={styles.empty}>{emptyMessage ?? 'No items in gallery yet'}</div>
        ) : mediaType === 'audio' ? (
          <div className={styles.list}>
            {visible.map((item) => (
              <button
                type="button"
                key={item.filename}
                className={item.filename === selectedFilename ? `${styles.row} ${styles.selected}` : styles.row}
                onClick={() => choose(item)}
              >
                <NoteIcon />
                <span className={styles.name}>{item.filename}</span>
                {item.submode && <span className={styles.tag}>{item.submode}</span>}
              </button>
            ))}
          </div>
        ) : (
          <div className={styles.grid}>
            {visible.map((item) => (
              <button
                type="button"
                key={item.filename}
                title={item.filename}
                draggable={false}
                className={item.filename === selectedFilename ? `${styles.tile} ${styles.selected}` : styles.tile}
                onClick={() => choose(item)}
              >
                {mediaType === 'video' ? (
                  <video className={styles.media} src={`${outputUrl(item.filename)}#t=0.1`} muted preload="metadata" />
                ) : (
                  <img className={styles.media} src={outputUrl(item.filename)} alt={item.filename} draggable={false} loading="lazy" />
                )}
              </button>
            ))}
          </div>
        )}
        {mediaType !== 'audio' && items.length > shown && (
          <button type="button" className={styles.more} onClick={() => setShown((n) => n + galleryPickerPageSize)}>
            Load more
          </button>
        )}
      </div>
    </div>
  );
}
