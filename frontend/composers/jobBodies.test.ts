import { describe, expect, it } from 'vitest';
import {
  buildEditJob,
  buildVideoJob,
  inputsComplete,
  modelChoice,
  nearestDuration,
  videoModeToSend,
  type AnimateChoices,
} from './animate/animateJob';
import { buildImageJob, initialStrength, keptStyleKey, presetStyles } from './imagine/imagineJob';

describe('image job body', () => {
  const base = {
    prompt: '  a red fox  ',
    styleKey: 'default',
    aspectRatio: '9:16',
    seedText: '',
    cameraAngle: 'default',
    model: 'z-image',
    characterIds: [] as string[],
  };
  it('leaves out seed, angle and characters when unset', () => {
    expect(JSON.parse(JSON.stringify(buildImageJob(base)))).toEqual({
      prompt: 'a red fox',
      style: 'default',
      aspect_ratio: '9:16',
      model: 'z-image',
    });
  });
  it.each([
    ['default', undefined],
    ['', undefined],
    ['close-up', 'close-up'],
  ])('camera angle %j sends %j', (cameraAngle, sent) => {
    expect(buildImageJob({ ...base, cameraAngle }).camera_angle).toBe(sent);
  });
  it('sends seed 42 and the characters in the order chosen', () => {
    const job = buildImageJob({ ...base, seedText: '42', characterIds: ['c2', 'c1'] });
    expect(job.seed).toBe(42);
    expect(job.character_ids).toEqual(['c2', 'c1']);
  });
});

describe('styles', () => {
  const styles = [
    { key: 'default', category: 'Base' },
    { key: 'noir', category: 'Film' },
    { key: 'klein_default', category: 'Base' },
    { key: 'custom_fox', category: 'Your Styles' },
  ];
  it('under "all" the model default leads; a category filters', () => {
    expect(presetStyles(styles, 'all', 'klein-9b').map((s) => s.key)).toEqual(['klein_default', 'default', 'noir']);
    expect(presetStyles(styles, 'all', 'z-image').map((s) => s.key)).toEqual(['default', 'noir', 'klein_default']);
    expect(presetStyles(styles, 'Film', 'z-image').map((s) => s.key)).toEqual(['noir']);
  });
  it('a vanished style falls back to the model default; an empty list keeps the key', () => {
    expect(keptStyleKey(styles, 'gone', 'klein-9b')).toBe('klein_default');
    expect(keptStyleKey(styles, 'noir', 'klein-9b')).toBe('noir');
    expect(keptStyleKey([], 'gone', 'z-image')).toBe('gone');
  });
  it.each([
    [{ strength: 0.65 }, 0.65],
    [{ strength: undefined }, 1],
    [undefined, 1],
  ])('strength editor starts at the current strength %j', (style, value) => {
    expect(initialStrength(style)).toBe(value);
  });
});

describe('video model choice', () => {
  it.each([
    ['best', 'quality', 'best'],
    ['quality', 'quality', 'best'],
    ['turbo', 'fast', 'fast'],
    ['fast', 'fast', 'fast'],
  ])('stored %s shows %s and sends %s', (stored, shown, sent) => {
    expect(modelChoice(stored)).toBe(shown);
    expect(videoModeToSend('i2v', modelChoice(stored))).toBe(sent);
    expect(videoModeToSend('a2v', modelChoice(stored))).toBe('fast');
  });
});

describe('nearest duration from an audio length', () => {
  it.each([
    [6.5, 8],
    [4, 3],
    [90, 40],
    [0.4, 3],
    [11, 10],
    [Infinity, null],
    [Number.NaN, null],
    [0, null],
  ])('%d s -> %j', (seconds, expected) => expect(nearestDuration(seconds)).toBe(expected));
});

describe('video job body per pipeline', () => {
  const base: AnimateChoices = {
    pipeline: 'i2v',
    prompt: '',
    firstFrame: { uploadId: 'up1', previewUrl: 'blob:1' },
    lastFrame: { filename: 'last.png', previewUrl: '/x' },
    audio: { name: 'song.wav', uploadId: '', fromGallery: true, previewUrl: '/a' },
    sourceVideo: null,
    cameraMovement: '',
    seedText: '',
    enhance: true,
    duration: 5,
    aspectRatio: '16:9',
    modelChoice: 'quality',
  };
  const strip = (o: object) => JSON.parse(JSON.stringify(o));

  it('i2v: first and last frame ids, empty prompt, no ratio', () => {
    expect(strip(buildVideoJob(base))).toEqual({
      source_image_id: 'up1',
      video_prompt: '',
      enhance: true,
      duration: 5,
      fps: 24,
      video_mode: 'best',
      last_frame_image_id: 'last.png',
    });
  });
  it('t2v: empty source id, the ratio, no last frame even if one was set', () => {
    const job = buildVideoJob({ ...base, pipeline: 't2v', prompt: 'rain', cameraMovement: 'orbit', seedText: '9' });
    expect(job).toMatchObject({ source_image_id: '', aspect_ratio: '16:9', camera_movement: 'orbit', seed: 9 });
    expect(job.last_frame_image_id).toBeUndefined();
  });
  it('a2v without a first frame: fast, ratio, the picked audio name, no last frame', () => {
    const job = buildVideoJob({ ...base, pipeline: 'a2v', firstFrame: null });
    expect(job).toMatchObject({ source_image_id: '', video_mode: 'fast', aspect_ratio: '16:9', audio_file_id: 'song.wav' });
    expect(job.last_frame_image_id).toBeUndefined();
  });
  it('a2v with an uploaded audio and a picked first frame: no ratio, upload id', () => {
    const job = buildVideoJob({
      ...base,
      pipeline: 'a2v',
      firstFrame: { filename: 'f.png', previewUrl: '' },
      audio: { name: 'local.mp3', uploadId: 'au7', fromGallery: false, previewUrl: '' },
    });
    expect(job).toMatchObject({ source_image_id: 'f.png', audio_file_id: 'au7' });
    expect(job.aspect_ratio).toBeUndefined();
  });

  it.each([
    ['i2v', { firstFrame: null, prompt: 'x' }, false],
    ['i2v', {}, true],
    ['t2v', { prompt: '  ' }, false],
    ['t2v', { prompt: 'x' }, true],
    ['a2v', { audio: null }, false],
    ['a2v', {}, true],
    ['v2v', { sourceVideo: { path: 'p', filename: 'f' }, prompt: '' }, false],
    ['v2v', { sourceVideo: { path: 'p', filename: 'f' }, prompt: 'remove him' }, true],
    ['face', {}, false],
  ] as const)('%s inputs complete with %j: %s', (pipeline, over, expected) => {
    expect(inputsComplete({ ...base, ...over, pipeline })).toBe(expected);
  });

  it('edit job: trimmed instruction, optional reference and seed', () => {
    expect(strip(buildEditJob({ path: 'generations/a.mp4', filename: 'a.mp4' }, ' remove him ', null, ''))).toEqual({
      video_path: 'generations/a.mp4',
      prompt: 'remove him',
    });
    expect(buildEditJob({ path: 'u/v.mp4', filename: 'v.mp4' }, 'x', { path: 'u/r.png', previewUrl: '' }, '3')).toMatchObject({
      ref_image_path: 'u/r.png',
      seed: 3,
    });
  });
});
