// Sound studio: catalogues, saved voices and the bodies that queue music, foley and voice.

export interface SoundModelStatus {
  ace_step_sft: boolean;
  ace_step_base: boolean;
  ace_step_lm: boolean;
  hunyuan_foley: boolean;
  qwen_tts: boolean;
}

export interface VoiceSpeaker {
  id: string;
  name: string;
  tag?: string;
}

export interface VoicePreset {
  id: string;
  name: string;
  language: string;
  country: string;
  gender: string;
  reference_audio_path: string;
}

export interface SavedVoice {
  id: string;
  name: string;
  type: 'clone' | 'design';
  voice_description?: string;
  reference_audio_path?: string;
  reference_transcript?: string;
}

/** A language of the voice form: `code` is what a voice job sends, `name` what the list shows. */
export interface VoiceLanguage {
  code: string;
  name: string;
}

export interface VoiceCatalogue {
  speakers: VoiceSpeaker[];
  languages: VoiceLanguage[];
  saved_voices?: SavedVoice[];
  voice_presets?: VoicePreset[];
}

export interface MusicGenre {
  key: string;
  name: string;
}

export interface MusicLanguage {
  code: string;
  name: string;
}

export interface MusicJob {
  prompt: string;
  lyrics: string;
  genre?: string;
  duration: number;
  bpm?: number | null;
  key?: string;
  time_signature?: string;
  vocal_language?: string;
  enhance_prompt?: boolean;
  instrumental?: boolean;
  seed?: number | null;
  reference_audio_path?: string | null;
  music_mode?: string;
  cover_strength?: number;
  repainting_start?: number;
  repainting_end?: number;
}

export interface FoleyJob {
  video_path: string;
  prompt?: string;
  guidance_scale?: number;
  num_steps?: number;
  trim_start?: number;
  trim_end?: number;
}

export interface VoiceJob {
  text: string;
  voice_mode: string;
  language?: string;
  speaker?: string;
  instruct?: string;
  reference_audio_path?: string;
  reference_transcript?: string;
  voice_description?: string;
}

export type SaveVoiceRequest =
  | { name: string; type: 'design'; voice_description: string }
  | { name: string; type: 'clone'; reference_audio_path: string; reference_transcript?: string };
