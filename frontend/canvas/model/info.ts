// Values of the info panel and of the gallery's details rows.
import { resolveServerUrl } from '../../shell/api/config';
import type { CharacterReference, QueueItem } from '../../shell/api/types';
import { itemPromptText } from './view';

/** Prompt shown by the info panel: the one under the item view, as text. */
export const infoPrompt = (item: Pick<QueueItem, 'mode' | 'prompt' | 'video_prompt'>): string => itemPromptText(item) ?? '';

/** The part of a character library record that the chips read. */
interface CharacterLike {
  character_id: string;
  name: string;
  references?: readonly CharacterReference[] | null;
}

export interface CharacterChip {
  id: string;
  name: string;
  thumbnailUrl: string | null;
}

/** The item's characters in the order of its ids; unknown ids are skipped. */
export function characterChips(characters: readonly CharacterLike[], ids: readonly string[] | null | undefined): CharacterChip[] {
  const chips: CharacterChip[] = [];
  for (const id of ids ?? []) {
    const c = characters.find((ch) => ch.character_id === id);
    if (!c) continue;
    const refs = c.references ?? [];
    const ref = refs.find((r) => r.type === 'closeup') ?? refs.find((r) => r.type === 'front');
    chips.push({ id, name: c.name, thumbnailUrl: ref ? resolveServerUrl(ref.url) : null });
  }
  return chips;
}
