// The "@" mention of a character being typed: its query at the caret and its removal once
// a character is picked. Imagine's prompt takes a handle's characters only (a-z, 0-9, "_");
// Retouch's instruction takes any word characters.

export type MentionCharacters = 'word' | 'handle';

const CHARACTER_CLASS: Readonly<Record<MentionCharacters, string>> = { word: '\\w', handle: '[a-z0-9_]' };

export interface Mention {
  query: string;
  /** Position of the "@". */
  start: number;
  /** End of the word after the "@", which may go on past the caret. */
  end: number;
}

/** The mention being typed: the text before the caret ends in "@" and mention characters. */
export function mentionAtCaret(text: string, caret: number, chars: MentionCharacters = 'word'): Mention | null {
  const c = CHARACTER_CLASS[chars];
  const m = new RegExp(`@(${c}*)$`).exec(text.slice(0, caret));
  if (!m) return null;
  const rest = new RegExp(`^${c}*`).exec(text.slice(caret))![0];
  return { query: m[1], start: caret - m[0].length, end: caret + rest.length };
}

/**
 * The text after a pick: the mention at the caret and the white space after it are
 * removed (not a later "@" elsewhere in the text); the caret stands where it began.
 */
export function removeMention(text: string, caret: number, chars: MentionCharacters = 'word'): { text: string; caret: number } {
  const m = mentionAtCaret(text, caret, chars);
  if (!m) return { text, caret };
  const tail = text.slice(m.end).replace(/^\s+/, '');
  return { text: text.slice(0, m.start) + tail, caret: m.start };
}
