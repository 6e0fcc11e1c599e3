import { describe, expect, it } from 'vitest';
import type { VeluntPreset } from '../../../shell/api/types';
import { acceptsColourText, colourDefaults, sentColours, shownColourText, swatchColour } from './colour';
import { buildEditBody, buildPresetBody, canSubmit, initialSelection, type EditFields, type PresetFields } from './retextureJob';

const recolour: VeluntPreset = {
  key: 'recolour',
  name: 'Recolour',
  category: 'Colour',
  parameters: [
    { name: 'color', type: 'color', label: 'Target colour', default: '#d4915a' },
    { name: 'amount', type: 'number', label: 'Amount', default: 0.5 },
  ],
};
const anime: VeluntPreset = { key: 'anime_look', name: 'Anime Look', category: 'Stylise', prompt_sample: 'anime style' };

const presetFields = (over: Partial<PresetFields> = {}): PresetFields => ({
  videoPath: 'generations/clip.mp4',
  preset: anime,
  colours: {},
  outputFps: 12,
  trim: null,
  prompt: '',
  enhancePrompt: false,
  lockSeed: true,
  seedText: '42',
  ...over,
});
const base = {
  video_path: 'generations/clip.mp4',
  preset: 'anime_look',
  output_fps: 12,
  trim_start: null,
  trim_end: null,
  enable_vision: false,
  lock_seed: true,
  seed: 42,
  control_type: 'canny',
};

describe('preset job body', () => {
  it.each<[string, Partial<PresetFields>, Record<string, unknown>]>([
    ['defaults: untrimmed sends null trims and the locked seed 42', {}, base],
    [
      'an upload source, trimmed, with a prompt',
      { videoPath: 'uploads/u.mp4', trim: { start: 1, end: 4.5 }, prompt: '  ink wash  ', outputFps: 24 },
      { ...base, video_path: 'uploads/u.mp4', trim_start: 1, trim_end: 4.5, prompt: 'ink wash', output_fps: 24 },
    ],
    ['a blank prompt is left out', { prompt: '   ' }, base],
    ['lock off: no seed', { lockSeed: false }, { ...base, lock_seed: false, seed: undefined }],
    ['lock on with the field emptied: no seed, lock_seed true', { seedText: '' }, { ...base, seed: undefined }],
    ['a preset never clicked carries no parameters', { preset: recolour }, { ...base, preset: 'recolour' }],
    [
      'a clicked card sends its colour defaults',
      { preset: recolour, colours: colourDefaults(recolour) },
      { ...base, preset: 'recolour', parameters: { color: '#d4915a' } },
    ],
    [
      'a colour still being typed sends the default',
      { preset: recolour, colours: { color: '#12' } },
      { ...base, preset: 'recolour', parameters: { color: '#d4915a' } },
    ],
    [
      'a whole typed colour is sent',
      { preset: recolour, colours: { color: '#00FF88' } },
      { ...base, preset: 'recolour', parameters: { color: '#00FF88' } },
    ],
  ])('%s', (_name, over, expected) => {
    expect(buildPresetBody(presetFields(over))).toEqual(JSON.parse(JSON.stringify(expected)));
  });
});

describe('contextual edit body', () => {
  const edit = (over: Partial<EditFields> = {}): EditFields => ({
    videoPath: 'generations/clip.mp4',
    instruction: ' remove the car ',
    referencePath: '',
    trim: null,
    lockSeed: true,
    seedText: '42',
    ...over,
  });
  it.each<[string, Partial<EditFields>, Record<string, unknown>]>([
    [
      'carries the seed of the hidden lock control',
      {},
      { video_path: 'generations/clip.mp4', prompt: 'remove the car', seed: 42, trim_start: null, trim_end: null },
    ],
    [
      'with a reference and a trim',
      { referencePath: 'uploads/ref.png', trim: { start: 0, end: 3 } },
      {
        video_path: 'generations/clip.mp4',
        prompt: 'remove the car',
        ref_image_path: 'uploads/ref.png',
        seed: 42,
        trim_start: 0,
        trim_end: 3,
      },
    ],
    [
      'lock off: no seed',
      { lockSeed: false },
      { video_path: 'generations/clip.mp4', prompt: 'remove the car', trim_start: null, trim_end: null },
    ],
  ])('%s', (_name, over, expected) => {
    expect(buildEditBody(edit(over))).toEqual(expected);
  });

  it.each([
    ['preset', 'generations/a.mp4', 'anime_look', '', true],
    ['preset', '', 'anime_look', '', false],
    ['preset', 'generations/a.mp4', '', 'x', false],
    ['ai_edit', 'generations/a.mp4', 'anime_look', '  ', false],
    ['ai_edit', 'generations/a.mp4', '', 'make it snow', true],
  ] as const)('submit in %s mode with source %j, preset %j, prompt %j: %s', (mode, path, key, prompt, ok) => {
    expect(canSubmit(mode, path, key, prompt)).toBe(ok);
  });
});

describe('colour field', () => {
  it.each([
    ['#', true],
    ['#12', true],
    ['#a1B2c3', true],
    ['#12G', false],
    ['#1234567', false],
    ['123456', false],
    ['', false],
  ])('takes %j: %s', (text, ok) => expect(acceptsColourText(text)).toBe(ok));

  it.each<[string, string | undefined, unknown, string, string]>([
    ['nothing typed', undefined, '#d4915a', '#d4915a', '#d4915a'],
    ['a partial colour keeps the default swatch', '#12', '#d4915a', '#12', '#d4915a'],
    ['a whole colour shows in both', '#00ff88', '#d4915a', '#00ff88', '#00ff88'],
    ['no default at all', undefined, undefined, '#000000', '#000000'],
  ])('%s', (_name, typed, fallback, text, swatch) => {
    expect([shownColourText(typed, fallback), swatchColour(typed, fallback)]).toEqual([text, swatch]);
  });

  it('drops a partial colour that has no default to fall back on', () => {
    expect(
      sentColours({ tint: '#12' }, { ...recolour, parameters: [{ name: 'tint', type: 'color', label: 'Tint', default: null }] }),
    ).toEqual({});
  });
});

it('selects the first preset of the first category, wherever it is listed', () => {
  expect(initialSelection([recolour, anime], ['Stylise', 'Colour'])).toEqual({ category: 'Stylise', presetKey: 'anime_look' });
});
