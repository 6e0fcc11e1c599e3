// useCharacterStore: the character library every mode reads, its reference sets, the cast
// the open storyboard project picks and the creation wizard.
import { create } from 'zustand';
import { registerCharacterRefReceiver } from '../shell/events/characterRefs';
import { friendlyError } from '../shell/feedback';
import { registerStoreReset } from '../shell/stores/storeReset';
import * as charactersClient from './charactersClient';
import { createReferenceRunner } from './model/referenceRunner';
import { createCharacterActions } from './store/characterActions';
import type { CharacterApi, CharacterContext, CharacterFields, CharacterState } from './store/types';

export type { CharacterState } from './store/types';

export const initialCharacterFields = (): CharacterFields => ({
  characters: [],
  characterGenerating: null,
  characterGenQueue: [],
  characterEditingRef: null,
  selectedCharacters: new Set(),
  characterWizard: null,
  loading: false,
  error: null,
});

/** The client functions a test fakes; the rest fail loudly when called. */
export function createCharacterStore(client: Partial<CharacterApi> = charactersClient) {
  return create<CharacterState>()((set, get) => {
    const runner = createReferenceRunner((r) => set({ characterGenerating: r.running, characterGenQueue: r.queued }));
    const ctx: CharacterContext = {
      set,
      get,
      api: client as CharacterApi,
      runner,
      fail: (err, context = 'Characters') => set({ error: friendlyError(err, context) }),
    };
    return { ...initialCharacterFields(), ...createCharacterActions(ctx) };
  });
}

export type CharacterStore = ReturnType<typeof createCharacterStore>;

export const useCharacterStore = registerStoreReset(createCharacterStore());

// New reference pictures announced on the event stream land in the library.
registerCharacterRefReceiver((characterId, ref) => useCharacterStore.getState()._updateCharacterRef(characterId, ref));
