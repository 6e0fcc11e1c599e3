// "@" mentions of characters in the instruction field: the matching characters, the pick,
// and the keys of the picker (the mention itself is the character library's rule).
import type { Character, CharacterReference } from '../../characters';

export const MENTION_ROWS = 8;
export const MAX_REFERENCES = 4;

/** Characters with a reference whose handle (or, without one, name) starts with the query. */
export function matchingCharacters(characters: readonly Character[], query: string): Character[] {
  const q = query.toLowerCase();
  return characters
    .filter((c) => c.references.length > 0)
    .filter((c) => (c.handle ? c.handle.toLowerCase() : c.name.toLowerCase()).startsWith(q))
    .slice(0, MENTION_ROWS);
}

/**
 * The picture a row shows and a pick adds: the front view, else the first reference,
 * so picking a character without a front view still attaches what the row showed.
 */
export function mentionReference(c: Character): CharacterReference | undefined {
  return c.references.find((r) => r.type === 'front') ?? c.references[0];
}

/** Arrow keys move the highlight within the rows shown, without wrapping. */
export function moveHighlight(index: number, key: string, rows: number): number {
  if (rows <= 0) return 0;
  if (key === 'ArrowDown') return Math.min(index + 1, rows - 1);
  if (key === 'ArrowUp') return Math.max(index - 1, 0);
  return index;
}

export interface EnterKey {
  key: string;
  isComposing?: boolean;
  keyCode?: number;
}

/** Enter submits, except while an input method is composing (the Enter confirms the text). */
export const isSubmitEnter = (e: EnterKey) => e.key === 'Enter' && !e.isComposing && e.keyCode !== 229;
