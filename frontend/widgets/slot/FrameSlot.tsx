import { AnimatePresence, m } from '../../shell/motion';
import { useEffect, useRef, useState, type DragEvent, type KeyboardEvent } from 'react';
import { useEscapeKey } from '../../shell/dialogs';
import { menuKeyTarget } from './menuKeys';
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
  const wrapRef = useRef<HTMLDivElement>(null);
  const slotRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  // Closing by key hands the focus back to the slot, so the keyboard goes on from there.
  const closeMenu = (refocus: boolean) => {
    setMenuOpen(false);
    if (refocus) slotRef.current?.focus();
  };
  useEscapeKey(() => closeMenu(wrapRef.current?.contains(document.activeElement) ?? false), menuOpen);

  useEffect(() => {
    if (!menuOpen) return;
    menuRef.current?.querySelector<HTMLButtonElement>('button:not(:disabled)')?.focus();
    const onDown = (e: MouseEvent) => {
      if (!wrapRef.current?.contains(e.target as Node)) setMenuOpen(false);
    };
    window.addEventListener('mousedown', onDown);
    return () => window.removeEventListener('mousedown', onDown);
  }, [menuOpen]);

  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    setDragOver(false);
    // The upload reads the file first: a wrong one is refused in words, not passed over.
    const file = e.dataTransfer.files[0];
    if (file) void slot.upload(file);
  };
  const dropTarget = {
    'data-testid': `frame-slot-${label.toLowerCase()}`,
    onDragOver: (e: DragEvent) => {
      e.preventDefault();
      setDragOver(true);
    },
    onDragLeave: () => setDragOver(false),
    onDrop,
  };
  const slotClass = [styles.slot, dragOver ? styles.dragOver : '', previewUrl ? styles.filled : ''].join(' ');
  const onMenuKey = (e: KeyboardEvent) => {
    const items = [...(menuRef.current?.querySelectorAll<HTMLButtonElement>('button:not(:disabled)') ?? [])];
    const next = menuKeyTarget(items, document.activeElement, e.key);
    if (!next) return;
    e.preventDefault();
    next.focus();
  };

  return (
    <div
      className={styles.wrap}
      ref={wrapRef}
      // A Tab past the menu's last item leaves the slot: the menu goes with it.
      onBlur={(e) => menuOpen && !wrapRef.current?.contains(e.relatedTarget as Node | null) && setMenuOpen(false)}
    >
      <span className={styles.label}>
        {label}
        {optional && <em className={styles.optional}> (optional)</em>}
      </span>
      {previewUrl ? (
        <div className={slotClass} {...dropTarget}>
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
        </div>
      ) : (
        <button
          type="button"
          ref={slotRef}
          className={slotClass}
          aria-label={`Add ${label.toLowerCase()} frame`}
          aria-haspopup="menu"
          aria-expanded={menuOpen}
          onClick={() => setMenuOpen((o) => !o)}
          onKeyDown={(e) => {
            if (e.key !== 'ArrowDown' || menuOpen) return;
            e.preventDefault();
            setMenuOpen(true);
          }}
          {...dropTarget}
        >
          <span className={styles.add}>
            <span className={styles.plus}>+</span>
            <span>Add</span>
          </span>
        </button>
      )}
      <AnimatePresence>
        {menuOpen && (
          <m.div
            ref={menuRef}
            className={styles.menu}
            role="menu"
            aria-label={`Add ${label.toLowerCase()} frame`}
            onKeyDown={onMenuKey}
            initial={{ opacity: 0 }}
            animate={{ opacity: 1 }}
            exit={{ opacity: 0 }}
            transition={{ duration: 0.12 }}
          >
            <button
              type="button"
              role="menuitem"
              onClick={() => {
                closeMenu(true);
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
                closeMenu(true);
                slot.chooseFile();
              }}
            >
              {slot.uploading ? 'Uploading...' : 'Upload'}
            </button>
            <button type="button" role="menuitem" className={styles.cancel} onClick={() => closeMenu(true)}>
              Cancel
            </button>
          </m.div>
        )}
      </AnimatePresence>
    </div>
  );
}
