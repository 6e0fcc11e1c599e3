// The sound studio's store. For now it holds only the hand-over of a video sent to
// video-to-audio from the canvas or the gallery; the sound panel adds its form fields here.
import { create } from 'zustand';
import { registerStoreReset } from '../shell/stores/storeReset';

export type SoundSubMode = 'music' | 'voice' | 'foley';

export interface SoundState {
  subMode: SoundSubMode;
  foleyVideoPath: string | null;
  foleyVideoName: string | null;
  setSubMode(subMode: SoundSubMode): void;
  setFoleyVideo(path: string | null, name: string | null): void;
}

export function createSoundStore() {
  return create<SoundState>()((set) => ({
    subMode: 'music',
    foleyVideoPath: null,
    foleyVideoName: null,
    setSubMode: (subMode) => set({ subMode }),
    setFoleyVideo: (foleyVideoPath, foleyVideoName) => set({ foleyVideoPath, foleyVideoName }),
  }));
}

export const useSoundStore = registerStoreReset(createSoundStore());
