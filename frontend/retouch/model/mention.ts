// "@" mentions of characters in the instruction field: the query at the caret, the
// matching characters, the pick, and the keys of the picker.
import type { Character, CharacterReference } from '../../storyboard';

export const MENTION_ROWS = 8;
export const MAX_REFERENCES = 4;

export interface Mention {
  query: string;
  /** Position of the "@". */
  start: number;
  /** End of the word after the "@", which may go on past the caret. */
  end: number;
}

/** The mention being typed: the text before the caret ends in "@" and word characters. */
export function mentionAtCaret(text: string, caret: number): Mention | null {
  const m = /@(\w*)$/.exec(text.slice(0, caret));
  if (!m) return null;
  const rest = /^\w*/.exec(text.slice(caret))![0];
  return { query: m[1], start: caret - m[0].length, end: caret + rest.length };
}

/**
 * The text after a pick: the mention at the caret and the white space after it are
 * removed (not a later "@" elsewhere in the text); the caret stands where it began.
 */
export function removeMention(text: string, caret: number): { text: string; caret: number } {
  const m = mentionAtCaret(text, caret);
  if (!m) return { text, caret };
  const tail = text.slice(m.end).replace(/^\s+/, '');
  return { text: text.slice(0, m.start) + tail, caret: m.start };
}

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
