// What the sound studio sends: the checks before a submission and the three job bodies,
// read from the form's fields.
import { parseSeed } from '../../../shell/format';
import type { Trim } from '../../../widgets/model/trimMath';
import type { FoleyJob, MusicJob, SavedVoice, SoundModelStatus, VoiceJob, VoicePreset } from '../../../shell/api/types';
import type { SoundFields } from '../soundStore';
import { modesNeedingBaseModel, musicBpmRange, type VoiceMode } from './soundOptions';

// Music

export type MusicFields = Pick<
  SoundFields,
  | 'musicMode'
  | 'prompt'
  | 'lyrics'
  | 'selectedGenre'
  | 'duration'
  | 'bpm'
  | 'musicalKey'
  | 'timeSignature'
  | 'vocalLanguage'
  | 'enhancePrompt'
  | 'instrumental'
  | 'seed'
  | 'coverStrength'
  | 'referenceAudioPath'
  | 'repaintStart'
  | 'repaintEnd'
>;

/** The first reason the music form cannot be sent, or null. */
export function musicProblem(f: MusicFields, models: SoundModelStatus): string | null {
  if (f.musicMode === 'generate' && !f.prompt.trim()) return 'Enter a music description';
  // Start 0 is a real start; only a missing value fails.
  if (f.musicMode === 'repaint') {
    if (f.repaintStart === null || f.repaintEnd === null) return 'Repaint mode requires start and end times';
    if (f.repaintStart < 0) return 'Repaint start cannot be before 0 s';
    if (f.repaintEnd <= f.repaintStart) return 'Repaint end must come after its start';
  }
  if (f.bpm !== null && (f.bpm < musicBpmRange.min || f.bpm > musicBpmRange.max))
    return `BPM must be between ${musicBpmRange.min} and ${musicBpmRange.max}`;
  if (modesNeedingBaseModel.has(f.musicMode) && !models.ace_step_base)
    return 'Base model required for this mode. Download acestep-v15-base from HuggingFace.';
  if (!models.ace_step_sft) return 'ACE-Step SFT model not found. Download from HuggingFace first.';
  return null;
}

export function buildMusicBody(f: MusicFields): MusicJob {
  const body: MusicJob = {
    prompt: f.prompt.trim(),
    lyrics: f.lyrics.trim(),
    genre: f.selectedGenre,
    duration: f.duration,
    key: f.musicalKey,
    time_signature: f.timeSignature,
    vocal_language: f.vocalLanguage,
    enhance_prompt: f.enhancePrompt,
    instrumental: f.instrumental,
    music_mode: f.musicMode,
  };
  if (f.bpm !== null) body.bpm = f.bpm;
  const seed = parseSeed(f.seed);
  if (seed !== undefined) body.seed = seed;
  if (f.referenceAudioPath) body.reference_audio_path = f.referenceAudioPath;
  if (f.musicMode === 'cover') body.cover_strength = f.coverStrength;
  if (f.musicMode === 'repaint') {
    if (f.repaintStart !== null) body.repainting_start = f.repaintStart;
    if (f.repaintEnd !== null) body.repainting_end = f.repaintEnd;
  }
  return body;
}

// Voice

export type VoiceFields = Pick<
  SoundFields,
  | 'voiceText'
  | 'voiceMode'
  | 'voiceLanguage'
  | 'voiceSpeaker'
  | 'voiceInstruct'
  | 'voiceReferenceAudioPath'
  | 'voiceReferenceTranscript'
  | 'voiceDescription'
  | 'voicePresets'
  | 'savedVoices'
>;

export type ChosenVoice = { kind: 'preset'; preset: VoicePreset } | { kind: 'saved'; voice: SavedVoice } | { kind: 'plain' };

/**
 * The voice the form stands for. Voice presets and saved voices are picked in the
 * "preset" tab only, so they count only while that tab is shown: what the panel shows is
 * what it sends.
 */
export function chosenVoice(f: Pick<VoiceFields, 'voiceMode' | 'voiceSpeaker' | 'voicePresets' | 'savedVoices'>): ChosenVoice {
  if (f.voiceMode !== 'preset') return { kind: 'plain' };
  if (f.voiceSpeaker.startsWith('vp:')) {
    const preset = f.voicePresets.find((p) => p.id === f.voiceSpeaker.slice(3));
    if (preset) return { kind: 'preset', preset };
  }
  if (f.voiceSpeaker.startsWith('saved:')) {
    const voice = f.savedVoices.find((v) => v.id === f.voiceSpeaker.slice(6));
    if (voice) return { kind: 'saved', voice };
  }
  return { kind: 'plain' };
}

export function effectiveVoiceMode(f: VoiceFields): VoiceMode {
  const voice = chosenVoice(f);
  if (voice.kind === 'preset') return 'clone';
  if (voice.kind === 'saved') return voice.voice.type;
  return f.voiceMode;
}

export function voiceProblem(f: VoiceFields): string | null {
  if (!f.voiceText.trim()) return 'Enter text to speak';
  const voice = chosenVoice(f);
  const mode = effectiveVoiceMode(f);
  const reference =
    voice.kind === 'preset'
      ? voice.preset.reference_audio_path
      : voice.kind === 'saved'
        ? voice.voice.reference_audio_path
        : f.voiceReferenceAudioPath;
  if (mode === 'clone' && !reference) return 'Clone mode requires a voice reference audio';
  const savedDescription = voice.kind === 'saved' ? voice.voice.voice_description : undefined;
  if (mode === 'design' && !savedDescription && !f.voiceDescription.trim()) return 'Describe the voice you want to create';
  return null;
}

export function buildVoiceBody(f: VoiceFields): VoiceJob {
  const text = f.voiceText.trim();
  const voice = chosenVoice(f);
  if (voice.kind === 'preset') {
    const { preset } = voice;
    return {
      text,
      voice_mode: 'clone',
      language: preset.language,
      reference_audio_path: preset.reference_audio_path,
      reference_transcript: '',
    };
  }
  if (voice.kind === 'saved') {
    const saved = voice.voice;
    const body: VoiceJob = { text, voice_mode: saved.type, language: f.voiceLanguage };
    if (f.voiceInstruct) body.instruct = f.voiceInstruct;
    if (saved.type === 'clone') {
      body.reference_audio_path = saved.reference_audio_path ?? '';
      body.reference_transcript = saved.reference_transcript ?? '';
    } else {
      body.voice_description = saved.voice_description ?? '';
      body.instruct = saved.voice_description ?? '';
    }
    return body;
  }
  const body: VoiceJob = { text, voice_mode: f.voiceMode, language: f.voiceLanguage };
  if (f.voiceMode === 'preset') {
    body.speaker = f.voiceSpeaker;
    body.instruct = f.voiceInstruct;
  } else if (f.voiceMode === 'design') {
    body.instruct = f.voiceDescription;
    body.voice_description = f.voiceDescription;
  } else {
    body.reference_audio_path = f.voiceReferenceAudioPath ?? '';
    body.reference_transcript = f.voiceReferenceTranscript;
  }
  return body;
}

// Video to audio

export function buildFoleyBody(videoPath: string, prompt: string, trim: Trim | null): FoleyJob {
  const body: FoleyJob = { video_path: videoPath, guidance_scale: 4.5, num_steps: 100 };
  if (prompt.trim()) body.prompt = prompt.trim();
  if (trim) {
    body.trim_start = trim.start;
    body.trim_end = trim.end;
  }
  return body;
}
