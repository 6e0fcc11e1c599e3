import { describe, expect, it } from 'vitest';
import type { SavedVoice, SoundModelStatus, VoicePreset } from '../../../shell/api/types';
import { SOUND_DEFAULTS } from '../soundStore';
import {
  buildFoleyBody,
  buildMusicBody,
  buildVoiceBody,
  musicProblem,
  voiceProblem,
  type MusicFields,
  type VoiceFields,
} from './soundBodies';

const ALL_MODELS: SoundModelStatus = { ace_step_sft: true, ace_step_base: true, ace_step_lm: true, hunyuan_foley: true, qwen_tts: true };
const music = (over: Partial<MusicFields> = {}): MusicFields => ({ ...SOUND_DEFAULTS, prompt: 'warm folk', ...over });

describe('music body by operation', () => {
  const base = {
    prompt: 'warm folk',
    lyrics: '',
    genre: '',
    duration: 60,
    key: '',
    time_signature: '4/4',
    vocal_language: 'en',
    enhance_prompt: true,
    instrumental: false,
  };
  it.each<[string, Partial<MusicFields>, Record<string, unknown>]>([
    ['generate with defaults: no bpm, seed or reference', {}, { ...base, music_mode: 'generate' }],
    [
      'texts are trimmed, seed text becomes a number',
      { prompt: '  rock  ', lyrics: ' [Verse 1]\nla \n', seed: '12', bpm: 120 },
      { ...base, prompt: 'rock', lyrics: '[Verse 1]\nla', seed: 12, bpm: 120, music_mode: 'generate' },
    ],
    [
      'cover carries its strength',
      { musicMode: 'cover', referenceAudioPath: 'generations/a.wav', coverStrength: 0.35 },
      { ...base, music_mode: 'cover', reference_audio_path: 'generations/a.wav', cover_strength: 0.35 },
    ],
    [
      'repaint with an end',
      { musicMode: 'repaint', referenceAudioPath: 'uploads/a.wav', repaintStart: 0, repaintEnd: 5.5 },
      { ...base, music_mode: 'repaint', reference_audio_path: 'uploads/a.wav', repainting_start: 0, repainting_end: 5.5 },
    ],
    [
      'only cover sends a strength, only repaint a range',
      { musicMode: 'lego', referenceAudioPath: 'uploads/a.wav', repaintEnd: 4 },
      { ...base, music_mode: 'lego', reference_audio_path: 'uploads/a.wav' },
    ],
    ['an unreadable seed sends none', { seed: 'abc' }, { ...base, music_mode: 'generate' }],
  ])('%s', (_name, over, expected) => {
    expect(buildMusicBody(music(over))).toEqual(expected);
  });
});

describe('music checks, in order', () => {
  it.each<[string, Partial<MusicFields>, Partial<SoundModelStatus>, string | null]>([
    ['blank description', { prompt: '  ' }, {}, 'Enter a music description'],
    ['repaint start 0 is a start', { musicMode: 'repaint', prompt: '', repaintStart: 0, repaintEnd: 5 }, {}, null],
    ['repaint without an end', { musicMode: 'repaint', repaintEnd: null }, {}, 'Repaint mode requires start and end times'],
    ['repaint end at its start', { musicMode: 'repaint', repaintStart: 5, repaintEnd: 5 }, {}, 'Repaint end must come after its start'],
    ['repaint end before its start', { musicMode: 'repaint', repaintStart: 8, repaintEnd: 2 }, {}, 'Repaint end must come after its start'],
    ['repaint start below 0', { musicMode: 'repaint', repaintStart: -1, repaintEnd: 2 }, {}, 'Repaint start cannot be before 0 s'],
    ['BPM 29', { bpm: 29 }, {}, 'BPM must be between 30 and 300'],
    ['BPM 301', { bpm: 301 }, {}, 'BPM must be between 30 and 300'],
    ['BPM 30 is taken', { bpm: 30 }, {}, null],
    ['BPM 300 is taken', { bpm: 300 }, {}, null],
    [
      'extract without the base model, before the SFT text',
      { musicMode: 'extract' },
      { ace_step_base: false, ace_step_sft: false },
      'Base model required for this mode. Download acestep-v15-base from HuggingFace.',
    ],
    ['SFT model missing', {}, { ace_step_sft: false }, 'ACE-Step SFT model not found. Download from HuggingFace first.'],
  ])('%s', (_name, over, models, expected) => {
    expect(musicProblem(music(over), { ...ALL_MODELS, ...models })).toBe(expected);
  });
});

const preset: VoicePreset = {
  id: 'giulia',
  name: 'Giulia',
  language: 'Italian',
  country: 'IT',
  gender: 'F',
  reference_audio_path: 'voices/giulia.wav',
};
const cloned: SavedVoice = {
  id: 'v1',
  name: 'Me',
  type: 'clone',
  reference_audio_path: 'voices/v1.wav',
  reference_transcript: 'hello there',
};
const designed: SavedVoice = { id: 'v2', name: 'Old sailor', type: 'design', voice_description: 'a gravelly old sailor' };
const voice = (over: Partial<VoiceFields> = {}): VoiceFields => ({
  ...SOUND_DEFAULTS,
  voiceText: ' Hello ',
  voicePresets: [preset],
  savedVoices: [cloned, designed],
  ...over,
});

describe('voice body by the voice chosen', () => {
  it.each<[string, Partial<VoiceFields>, Record<string, unknown>]>([
    [
      'built-in speaker',
      { voiceSpeaker: 'Ryan', voiceInstruct: 'calm' },
      { text: 'Hello', voice_mode: 'preset', language: 'Auto', speaker: 'Ryan', instruct: 'calm' },
    ],
    [
      'voice preset: a clone of its own reference and language',
      { voiceSpeaker: 'vp:giulia', voiceLanguage: 'English' },
      { text: 'Hello', voice_mode: 'clone', language: 'Italian', reference_audio_path: 'voices/giulia.wav', reference_transcript: '' },
    ],
    [
      'saved cloned voice',
      { voiceSpeaker: 'saved:v1', voiceInstruct: 'slow' },
      {
        text: 'Hello',
        voice_mode: 'clone',
        language: 'Auto',
        instruct: 'slow',
        reference_audio_path: 'voices/v1.wav',
        reference_transcript: 'hello there',
      },
    ],
    [
      'saved designed voice: its description twice',
      { voiceSpeaker: 'saved:v2', voiceInstruct: 'ignored' },
      {
        text: 'Hello',
        voice_mode: 'design',
        language: 'Auto',
        voice_description: 'a gravelly old sailor',
        instruct: 'a gravelly old sailor',
      },
    ],
    [
      'clone tab with its own upload wins over a preset left in the list',
      {
        voiceMode: 'clone',
        voiceSpeaker: 'vp:giulia',
        voiceReferenceAudioPath: 'uploads/me.webm',
        voiceReferenceTranscript: 'hi',
      },
      { text: 'Hello', voice_mode: 'clone', language: 'Auto', reference_audio_path: 'uploads/me.webm', reference_transcript: 'hi' },
    ],
    [
      'design tab wins over a saved voice left in the list',
      {
        voiceMode: 'design',
        voiceSpeaker: 'saved:v1',
        voiceDescription: 'a child',
      },
      { text: 'Hello', voice_mode: 'design', language: 'Auto', instruct: 'a child', voice_description: 'a child' },
    ],
  ])('%s', (_name, over, expected) => {
    expect(buildVoiceBody(voice(over))).toEqual(expected);
  });
});

describe('voice checks', () => {
  it.each<[string, Partial<VoiceFields>, string | null]>([
    ['blank text', { voiceText: '  ' }, 'Enter text to speak'],
    ['clone tab without a reference', { voiceMode: 'clone' }, 'Clone mode requires a voice reference audio'],
    [
      'clone tab ignores the preset reference',
      { voiceMode: 'clone', voiceSpeaker: 'vp:giulia' },
      'Clone mode requires a voice reference audio',
    ],
    ['a preset brings its reference', { voiceSpeaker: 'vp:giulia' }, null],
    ['design without a description', { voiceMode: 'design', voiceDescription: ' ' }, 'Describe the voice you want to create'],
    ['a saved design brings its description', { voiceSpeaker: 'saved:v2' }, null],
  ])('%s', (_name, over, expected) => {
    expect(voiceProblem(voice(over))).toBe(expected);
  });
});

describe('video-to-audio body', () => {
  it.each([
    ['untrimmed, no prompt', null, '  ', { video_path: 'generations/a.mp4', guidance_scale: 4.5, num_steps: 100 }],
    [
      'trimmed with a prompt',
      { start: 2, end: 14.5 },
      ' thunder ',
      { video_path: 'generations/a.mp4', prompt: 'thunder', guidance_scale: 4.5, num_steps: 100, trim_start: 2, trim_end: 14.5 },
    ],
  ] as const)('%s', (_name, trim, prompt, expected) => {
    expect(buildFoleyBody('generations/a.mp4', prompt, trim)).toEqual(expected);
  });
});
