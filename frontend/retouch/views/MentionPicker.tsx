// The "@" list above the instruction field: characters whose handle (or name) starts
// with what follows the "@"; arrows move, Enter picks, Escape closes.
import { useEffect, useRef, useState } from 'react';
import { SERVER_ORIGIN } from '../../shell/api/config';
import type { Character } from '../../characters';
import { matchingCharacters, mentionPickerPlacement, mentionReference, moveHighlight } from '../model';
import styles from './Retouch.module.css';

export interface MentionPickerProps {
  characters: readonly Character[];
  query: string;
  anchor: HTMLElement | null;
  onPick(c: Character): void;
  onClose(): void;
}

export function CharacterMentionPicker({ characters, query, anchor, onPick, onClose }: MentionPickerProps) {
  const rows = matchingCharacters(characters, query);
  const [highlight, setHighlight] = useState(0);
  const listRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (rows.length === 0) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        setHighlight((h) => moveHighlight(h, e.key, rows.length));
      } else if (e.key === 'Enter' && !e.isComposing) {
        e.preventDefault();
        e.stopImmediatePropagation();
        onPick(rows[Math.min(highlight, rows.length - 1)]);
      } else if (e.key === 'Escape') {
        e.stopImmediatePropagation();
        onClose();
      }
    };
    // Captured before the field's own handlers, so Enter picks instead of submitting.
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [rows, highlight, onPick, onClose]);

  useEffect(() => {
    (listRef.current?.children[highlight] as HTMLElement | undefined)?.scrollIntoView?.({ block: 'nearest' });
  }, [highlight]);

  if (rows.length === 0 || !anchor) return null;
  const box = anchor.getBoundingClientRect();
  const place = mentionPickerPlacement(
    { left: box.left, top: box.top, width: box.width },
    { width: window.innerWidth, height: window.innerHeight },
  );
  return (
    <div
      ref={listRef}
      className={styles.picker}
      role="listbox"
      style={{ left: place.left, bottom: place.bottom, maxWidth: place.maxWidth }}
    >
      {rows.map((c, i) => {
        const ref = mentionReference(c);
        return (
          <button
            key={c.character_id}
            type="button"
            role="option"
            aria-selected={i === highlight}
            className={`${styles.pickRow} ${i === highlight ? styles.pickOn : ''}`}
            onMouseEnter={() => setHighlight(i)}
            onMouseDown={(e) => e.preventDefault()}
            onClick={() => onPick(c)}
          >
            {ref && <img src={`${SERVER_ORIGIN}${ref.url}`} alt="" />}
            <span>{c.name}</span>
            <span className={styles.hint}>@{c.handle}</span>
          </button>
        );
      })}
    </div>
  );
}
