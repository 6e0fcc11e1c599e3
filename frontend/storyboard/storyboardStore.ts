// useStoryboardStore: the open storyboard project and its stage machine, its shots and
// jobs, and the character library that other modes read.
import { create } from 'zustand';
import type { QueueItem } from '../shell/api/types';
import { registerCharacterRefReceiver } from '../shell/events/characterRefs';
import { friendlyError } from '../shell/feedback';
import { useQueueStore } from '../shell/stores';
import type { TimerSeam } from '../shell/stores/autoSave';
import { registerStoreReset } from '../shell/stores/storeReset';
import { createReferenceRunner } from './model/referenceRunner';
import { createCharacterSlice } from './store/characterSlice';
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
}

export function createStoryboardStore(client: StoryboardClient = storyboardClient, deps: StoryboardStoreDeps = {}) {
  const api = client as StoryboardApi;
  const saves = createTextSaves((s) => {
    if (s.kind === 'concept') return api.putOrbekProject(s.projectId, { concept: s.text });
    if (s.kind === 'prompt') return api.putOrbekShotPrompt(s.projectId, s.shotNumber!, s.text, false);
    return api.putOrbekMotionPrompt(s.projectId, s.shotNumber!, s.text);
  }, deps.timers);
  const store = create<StoryboardState>()((set, get) => {
    const runner = createReferenceRunner((r) => set({ characterGenerating: r.running, characterGenQueue: r.queued }));
    const ctx: SliceContext = {
      set,
      get,
      api,
      saves,
      runner,
      queueItems: deps.queueItems ?? (() => []),
      fail: (err, context = 'Storyboard') => set({ error: friendlyError(err, context) }),
    };
    return {
      ...initialFields(),
      ...createProjectSlice(ctx),
      ...createShotSlice(ctx),
      ...createCharacterSlice(ctx),
    };
  });
  return Object.assign(store, { saves });
}

export const useStoryboardStore = registerStoreReset(
  createStoryboardStore(storyboardClient, { queueItems: () => useQueueStore.getState().items }),
);

// New reference pictures announced on the event stream land in the library.
registerCharacterRefReceiver((characterId, ref) => useStoryboardStore.getState()._updateCharacterRef(characterId, ref));
