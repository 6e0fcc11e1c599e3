// What the rest of the page uses from the sound studio.
export { SoundPanel } from './SoundPanel';
export { useSoundStore, createSoundStore, type SoundState } from './soundStore';
