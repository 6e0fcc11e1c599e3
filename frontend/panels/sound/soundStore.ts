// The sound studio's form: every field of the music, voice and video-to-audio forms, the
// lists the server offers and the hand-over of a video sent to video-to-audio. It lives for
// the page, so the forms keep their contents when the user leaves the mode and comes back;
// nothing is written to local storage.
import { create } from 'zustand';
import type {
  MusicGenre,
  MusicLanguage,
  SavedVoice,
  SoundModelStatus,
  VoiceLanguage,
  VoicePreset,
  VoiceSpeaker,
} from '../../shell/api/types';
import { registerStoreReset } from '../../shell/stores/storeReset';
import type { MusicMode, SoundSubMode, VoiceMode } from './model/soundOptions';

export interface SoundFields {
  subMode: SoundSubMode;
  musicMode: MusicMode;
  genres: MusicGenre[];
  languages: MusicLanguage[];
  modelStatus: SoundModelStatus;
  prompt: string;
  lyrics: string;
  selectedGenre: string;
  duration: number;
  bpm: number | null;
  musicalKey: string;
  timeSignature: string;
  vocalLanguage: string;
  enhancePrompt: boolean;
  instrumental: boolean;
  seed: string;
  coverStrength: number;
  referenceAudioPath: string | null;
  referenceAudioName: string | null;
  repaintStart: number | null;
  repaintEnd: number | null;
  voiceText: string;
  voiceMode: VoiceMode;
  voiceLanguage: string;
  voiceSpeaker: string;
  voiceInstruct: string;
  voiceReferenceAudioPath: string | null;
  voiceReferenceAudioName: string | null;
  voiceReferenceTranscript: string;
  voiceDescription: string;
  voiceSpeakers: VoiceSpeaker[];
  voicePresets: VoicePreset[];
  voiceLanguages: VoiceLanguage[];
  savedVoices: SavedVoice[];
  foleyVideoPath: string | null;
  foleyVideoName: string | null;
  foleyPrompt: string;
}

type Setters = {
  [K in keyof SoundFields as `set${Capitalize<K & string>}`]: (value: SoundFields[K]) => void;
};

type PairedFields =
  'referenceAudioPath' | 'referenceAudioName' | 'voiceReferenceAudioPath' | 'voiceReferenceAudioName' | 'foleyVideoPath' | 'foleyVideoName';

export type SoundState = SoundFields &
  Omit<Setters, `set${Capitalize<PairedFields>}`> & {
    setReferenceAudio(path: string | null, name: string | null): void;
    setVoiceReferenceAudio(path: string | null, name: string | null): void;
    setFoleyVideo(path: string | null, name: string | null): void;
    addSavedVoice(voice: SavedVoice): void;
    removeSavedVoice(id: string): void;
    renameSavedVoice(id: string, name: string): void;
  };

export const SOUND_DEFAULTS: Readonly<SoundFields> = {
  subMode: 'music',
  musicMode: 'generate',
  genres: [],
  languages: [],
  modelStatus: { ace_step_sft: false, ace_step_base: false, ace_step_lm: false, hunyuan_foley: false, qwen_tts: false },
  prompt: '',
  lyrics: '',
  selectedGenre: '',
  duration: 60,
  bpm: null,
  musicalKey: '',
  timeSignature: '4/4',
  vocalLanguage: 'en',
  enhancePrompt: true,
  instrumental: false,
  seed: '',
  coverStrength: 0.8,
  referenceAudioPath: null,
  referenceAudioName: null,
  repaintStart: 0,
  repaintEnd: null,
  voiceText: '',
  voiceMode: 'preset',
  voiceLanguage: 'Auto',
  voiceSpeaker: 'Vivian',
  voiceInstruct: '',
  voiceReferenceAudioPath: null,
  voiceReferenceAudioName: null,
  voiceReferenceTranscript: '',
  voiceDescription: '',
  voiceSpeakers: [],
  voicePresets: [],
  voiceLanguages: [],
  savedVoices: [],
  foleyVideoPath: null,
  foleyVideoName: null,
  foleyPrompt: '',
};

const PAIRED = new Set<string>([
  'referenceAudioPath',
  'referenceAudioName',
  'voiceReferenceAudioPath',
  'voiceReferenceAudioName',
  'foleyVideoPath',
  'foleyVideoName',
]);

export function createSoundStore() {
  return create<SoundState>()((set) => {
    // One plain setter per field, named after it; the paired fields have a two-argument one.
    const setters = Object.fromEntries(
      Object.keys(SOUND_DEFAULTS)
        .filter((field) => !PAIRED.has(field))
        .map((field) => [`set${field[0].toUpperCase()}${field.slice(1)}`, (value: unknown) => set({ [field]: value })]),
    ) as unknown as Omit<Setters, `set${Capitalize<PairedFields>}`>;
    return {
      ...SOUND_DEFAULTS,
      ...setters,
      setReferenceAudio: (referenceAudioPath, referenceAudioName) => set({ referenceAudioPath, referenceAudioName }),
      setVoiceReferenceAudio: (voiceReferenceAudioPath, voiceReferenceAudioName) =>
        set({ voiceReferenceAudioPath, voiceReferenceAudioName }),
      setFoleyVideo: (foleyVideoPath, foleyVideoName) => set({ foleyVideoPath, foleyVideoName }),
      addSavedVoice: (voice) => set((s) => ({ savedVoices: [voice, ...s.savedVoices.filter((v) => v.id !== voice.id)] })),
      removeSavedVoice: (id) => set((s) => ({ savedVoices: s.savedVoices.filter((v) => v.id !== id) })),
      renameSavedVoice: (id, name) => set((s) => ({ savedVoices: s.savedVoices.map((v) => (v.id === id ? { ...v, name } : v)) })),
    };
  });
}

export const useSoundStore = registerStoreReset(createSoundStore());
