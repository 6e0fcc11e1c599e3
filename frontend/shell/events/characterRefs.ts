// The character library registers its receiver here once it is loaded; until then
// "character_ref_added" events have nobody to tell.
import type { CharacterReference } from '../api/types';

type Receiver = (characterId: string, ref: CharacterReference) => void;
let receiver: Receiver | null = null;

export function registerCharacterRefReceiver(next: Receiver): void {
  receiver = next;
}

export function updateCharacterRef(characterId: string, ref: CharacterReference): void {
  receiver?.(characterId, ref);
}
