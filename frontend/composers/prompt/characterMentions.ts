// Character choice in the Imagine panel: "@" mentions, the selection of at most
// four characters and its bookkeeping against the pills in the free editor.
import { mentionAtCaret, type Character, type CharacterReference } from '../../characters';

export const MAX_SELECTED_CHARACTERS = 4;

/** The query of a mention being typed: the text before the caret ends in "@" + [a-z0-9_]*. */
export const mentionQuery = (textBeforeCaret: string): string | null =>
  mentionAtCaret(textBeforeCaret, textBeforeCaret.length, 'handle')?.query ?? null;

function nameKey(name: string): string {
  return name.toLowerCase().replace(/[^a-z0-9_]/g, '');
}

/** First character whose handle (or, without one, whose stripped name) equals the query. */
export function findMentioned(characters: readonly Character[], query: string): Character | undefined {
  if (query === '') return undefined;
  return characters.find((c) => (c.handle ? c.handle === query : nameKey(c.name) === query));
}

/** Adds a character unless four are chosen already or it is chosen. */
export function selectCharacter(selected: readonly Character[], c: Character): Character[] {
  if (selected.length >= MAX_SELECTED_CHARACTERS) return selected.slice();
  if (selected.some((s) => s.character_id === c.character_id)) return selected.slice();
  return [...selected, c];
}

export function deselectCharacter(selected: readonly Character[], id: string): Character[] {
  return selected.filter((s) => s.character_id !== id);
}

/**
 * After pills left the editor (by keyboard or by their "×"): a character without
 * a remaining pill is no longer chosen, so what the user removed is not sent.
 */
export function reconcileWithPills(
  selected: readonly Character[],
  removedIds: readonly string[],
  remainingPillIds: readonly string[],
): Character[] {
  const gone = new Set(removedIds.filter((id) => !remainingPillIds.includes(id)));
  return gone.size === 0 ? selected.slice() : selected.filter((s) => !gone.has(s.character_id));
}

/** The reference a strip card shows: a close-up, else a front view. */
export function stripReference(c: Character): CharacterReference | undefined {
  return c.references.find((r) => r.type === 'closeup') ?? c.references.find((r) => r.type === 'front');
}

export function stripCharacters(characters: readonly Character[]): { character: Character; ref: CharacterReference }[] {
  const out: { character: Character; ref: CharacterReference }[] = [];
  for (const character of characters) {
    const ref = stripReference(character);
    if (ref) out.push({ character, ref });
  }
  return out;
}

export function characterTitle(c: Character): string {
  return c.tags && c.tags.length > 0 ? `${c.name} — ${c.tags.join(', ')}` : c.name;
}

export function firstWord(name: string): string {
  return name.trim().split(/\s+/)[0] ?? '';
}
