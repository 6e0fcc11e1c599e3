// useStoryboardStore: the open storyboard project and its stage machine, its shots and
// jobs. Its characters come from the character library.
import { create } from 'zustand';
import { useCharacterStore, type CharacterStore } from '../characters';
import type { QueueItem } from '../shell/api/types';
import { friendlyError } from '../shell/feedback';
import { useQueueStore } from '../shell/stores';
import type { TimerSeam } from '../shell/stores/autoSave';
import { registerPendingSaves } from '../shell/stores/pendingSaves';
import { registerStoreReset } from '../shell/stores/storeReset';
import { renamedCharacters, renameCharacterInShots } from './model/shotList';
import { createProjectSlice, initialFields } from './store/projectSlice';
import { createShotSlice } from './store/shotSlice';
import { createTextSaves } from './store/textSaves';
import type { SliceContext, StoryboardApi, StoryboardState } from './store/types';
import * as storyboardClient from './storyboardClient';

export type { StoryboardState } from './store/types';

/** The client functions a test fakes; the rest fail loudly when called. */
export type StoryboardClient = Partial<StoryboardApi>;

export interface StoryboardStoreDeps {
  queueItems?: () => readonly QueueItem[];
  timers?: TimerSeam;
  characters?: CharacterStore;
}

export function createStoryboardStore(client: StoryboardClient = storyboardClient, deps: StoryboardStoreDeps = {}) {
  const api = client as StoryboardApi;
  const saves = createTextSaves((s) => {
    if (s.kind === 'concept') return api.putOrbekProject(s.projectId, { concept: s.text });
    if (s.kind === 'prompt') return api.putOrbekShotPrompt(s.projectId, s.shotNumber!, s.text, false);
    return api.putOrbekMotionPrompt(s.projectId, s.shotNumber!, s.text);
  }, deps.timers);
  const characters = deps.characters ?? useCharacterStore;
  const store = create<StoryboardState>()((set, get) => {
    const ctx: SliceContext = {
      set,
      get,
      api,
      saves,
      characters,
      queueItems: deps.queueItems ?? (() => []),
      fail: (err, context = 'Storyboard') => set({ error: friendlyError(err, context) }),
    };
    return {
      ...initialFields(),
      ...createProjectSlice(ctx),
      ...createShotSlice(ctx),
    };
  });
  // A renamed character keeps its place in the shots that name it.
  characters.subscribe((now, before) => {
    for (const [from, to] of renamedCharacters(before.characters, now.characters))
      store.setState((s) => ({ shots: renameCharacterInShots(s.shots, from, to) }));
  });
  return Object.assign(store, { saves });
}

export const useStoryboardStore = registerStoreReset(
  createStoryboardStore(storyboardClient, { queueItems: () => useQueueStore.getState().items }),
);
registerPendingSaves(() => useStoryboardStore.saves.flush(null));
