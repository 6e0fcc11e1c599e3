import { useCallback, useEffect, useRef, useState } from 'react';
import { resolveServerUrl } from '../../shell/api/config';
import type { Character } from '../../characters';
import { characterTitle, firstWord, stripCharacters } from '../prompt/characterMentions';
import styles from './CharacterStrip.module.css';

export interface CharacterStripProps {
  heading: string;
  characters: readonly Character[];
  selectedIds: readonly string[];
  onCardClick: (c: Character) => void;
}

const STEP_PX = 64;

/** A row of character cards scrolled only by its arrows. */
export function CharacterStrip({ heading, characters, selectedIds, onCardClick }: CharacterStripProps) {
  const rowRef = useRef<HTMLDivElement>(null);
  const [scrolled, setScrolled] = useState(0);
  const [hasMore, setHasMore] = useState(false);
  const entries = stripCharacters(characters);

  const measure = useCallback(() => {
    const row = rowRef.current;
    if (!row) return;
    setScrolled(row.scrollLeft);
    setHasMore(row.scrollWidth - row.scrollLeft - row.clientWidth > 1);
  }, []);

  useEffect(() => {
    const row = rowRef.current;
    if (!row) return;
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(row);
    return () => observer.disconnect();
  }, [measure, entries.length]);

  if (entries.length === 0) return null;

  const scrollBy = (dx: number) => rowRef.current?.scrollBy({ left: dx, behavior: 'smooth' });

  return (
    <div className={styles.strip}>
      <span className={styles.heading}>{heading}</span>
      <div className={styles.frame}>
        {scrolled > 0 && (
          <button type="button" className={`${styles.arrow} ${styles.left}`} aria-label="Scroll left" onClick={() => scrollBy(-STEP_PX)}>
            ‹
          </button>
        )}
        <div ref={rowRef} className={styles.row} onScroll={measure} data-testid="character-strip">
          {entries.map(({ character, ref }) => {
            const selected = selectedIds.includes(character.character_id);
            return (
              <button
                type="button"
                key={character.character_id}
                className={selected ? `${styles.card} ${styles.selected}` : styles.card}
                title={characterTitle(character)}
                aria-pressed={selected}
                data-character-id={character.character_id}
                onClick={() => onCardClick(character)}
              >
                <img src={resolveServerUrl(ref.url)} alt={character.name} draggable={false} />
                <span className={styles.name}>{firstWord(character.name)}</span>
              </button>
            );
          })}
        </div>
        {hasMore && (
          <button type="button" className={`${styles.arrow} ${styles.right}`} aria-label="Scroll right" onClick={() => scrollBy(STEP_PX)}>
            ›
          </button>
        )}
      </div>
    </div>
  );
}
