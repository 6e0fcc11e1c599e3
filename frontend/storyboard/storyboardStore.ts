// useStoryboardStore: for now the character library part that other modes read.
import { create } from 'zustand';
import type { CharacterReference } from '../shell/api/types';
import { registerCharacterRefReceiver } from '../shell/events/characterRefs';
import { friendlyError } from '../shell/feedback';
import * as storyboardClient from './storyboardClient';
import type { Character } from './storyboardRecords';
import { registerStoreReset } from '../shell/stores/storeReset';

export interface StoryboardState {
  characters: Character[];
  error: string | null;
  loadCharacters(): Promise<void>;
  _updateCharacterRef(characterId: string, ref: CharacterReference): void;
}

export type StoryboardClient = Pick<typeof storyboardClient, 'fetchOrbekCharacters'>;

export function createStoryboardStore(api: StoryboardClient = storyboardClient) {
  return create<StoryboardState>()((set, get) => ({
    characters: [],
    error: null,

    async loadCharacters() {
      try {
        set({ characters: await api.fetchOrbekCharacters() });
      } catch (err) {
        // The list keeps what it had; the storyboard view shows `error`.
        set({ error: friendlyError(err, 'Storyboard') });
      }
    },

    _updateCharacterRef(characterId, ref) {
      set({
        characters: get().characters.map((c) => {
          if (c.character_id !== characterId) return c;
          const refs = c.references ?? [];
          const i = refs.findIndex((r) => r.type === ref.type);
          return { ...c, references: i < 0 ? [...refs, ref] : refs.map((r, j) => (j === i ? ref : r)) };
        }),
      });
    },
  }));
}

export const useStoryboardStore = registerStoreReset(createStoryboardStore());

// New reference pictures announced on the event stream land in the library.
registerCharacterRefReceiver((characterId, ref) => useStoryboardStore.getState()._updateCharacterRef(characterId, ref));
