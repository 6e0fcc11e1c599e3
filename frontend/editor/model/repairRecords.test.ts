import { describe, expect, it } from 'vitest';
import { defaultSubtitleStyle, defaultTitleStyle, newClipValues } from './defaults';
import { readStoredDocument } from './storedDocument';

const read = (data: unknown) => readStoredDocument({ data }, defaultSubtitleStyle);
const base = newClipValues();

/** Every field the editor reads has a value of the type a new clip has. */
function expectWhole(clip: Record<string, unknown>) {
  for (const [key, value] of Object.entries(base)) expect(typeof clip[key], key).toBe(typeof value);
  expect(typeof clip.id).toBe('string');
  expect(typeof clip.sourcePath).toBe('string');
  expect(Number.isInteger(clip.trackIndex)).toBe(true);
  for (const key of ['startTime', 'duration', 'trimStart', 'speed'] as const) expect(Number.isFinite(clip[key]), key).toBe(true);
}

describe('damaged clips are repaired field by field', () => {
  it.each([
    [
      'a title whose style lacks its text',
      { type: 'text', textStyle: { fontSize: 40 } },
      { textStyle: { ...defaultTitleStyle, fontSize: 40 } },
    ],
    ['a title without a style', { type: 'text' }, { textStyle: { ...defaultTitleStyle } }],
    ['a title whose style is text', { type: 'text', textStyle: 'big' }, { textStyle: { ...defaultTitleStyle } }],
    [
      'style fields of the wrong type',
      { type: 'text', textStyle: { text: 5, positionX: 'left', opacity: null } },
      { textStyle: { ...defaultTitleStyle } },
    ],
    ['numbers as text', { speed: '2', volume: '1', startTime: '4', trimStart: null }, { speed: 1, volume: 1, startTime: 0, trimStart: 0 }],
    ['a speed of zero or below', { speed: 0 }, { speed: 1 }],
    [
      'negative times',
      { startTime: -3, duration: -1, trimStart: -2, fadeIn: -1 },
      { startTime: 0, duration: 0.1, trimStart: 0, fadeIn: 0 },
    ],
    ['an opacity past its range', { opacity: 250 }, { opacity: 100 }],
    ['flags of the wrong type', { reversed: 'yes', muted: 1, flipH: null }, { reversed: false, muted: false, flipH: false }],
    ['a transition that is not a record', { transitionIn: 'fade', transitionOut: [1] }, { transitionIn: { type: 'none', duration: 0.5 } }],
    [
      'a colour correction with text in it',
      { colorCorrection: { brightness: 'high', contrast: 20 } },
      { colorCorrection: { ...base.colorCorrection, contrast: 20 } },
    ],
    ['links that are not ids', { linkedClipIds: ['a', 3, null] }, { linkedClipIds: ['a'] }],
    ['a take index that is no index', { takeIndex: -1.5 }, {}],
    ['a table name that is a number', { lut: 7 }, {}],
    ['a track index that is no index', { trackIndex: 'V1' }, { trackIndex: 0 }],
    ['no id, no path, no type', { id: 4, sourcePath: ['x'], type: 'hologram' }, { sourcePath: '', type: 'video' }],
  ])('%s', (_name, stored, expected) => {
    const [clip] = read({ clips: [{ id: 'c', type: 'video', trackIndex: 1, startTime: 0, duration: 2, ...stored }] }).clips;
    expectWhole(clip as unknown as Record<string, unknown>);
    expect(clip).toMatchObject(expected);
    if (!('takeIndex' in expected)) expect(clip.takeIndex).toBeUndefined();
    if ('lut' in stored) expect(clip.lut).toBeUndefined();
  });

  it('fields the editor does not know are kept as stored', () => {
    const [clip] = read({ clips: [{ id: 'c', timeline_end: 9 }] }).clips;
    expect(clip).toMatchObject({ id: 'c', timeline_end: 9 });
  });
});

describe('damaged assets, tracks and styles', () => {
  it('an asset with broken takes and facts opens with what can be read', () => {
    const [asset] = read({
      assets: [
        {
          id: 'a',
          type: 'model',
          path: '/m/a.mp4',
          duration: 'long',
          takes: [{ url: 'u', path: 'p' }, 'junk'],
          activeTakeIndex: 4,
          thumbnail: 3,
        },
      ],
    }).assets;
    expect(asset).toMatchObject({
      id: 'a',
      type: 'video',
      path: '/m/a.mp4',
      url: '/m/a.mp4',
      name: 'Untitled',
      duration: 0,
      activeTakeIndex: 0,
    });
    expect(asset.takes).toEqual([{ url: 'u', path: 'p', createdAt: 0 }]);
    expect(asset.thumbnail).toBeUndefined();
  });

  it('tracks, the subtitle style and ducking keep their types', () => {
    const parts = read({
      tracks: [{ kind: 'audio', height: 900, volume: 'loud', muted: 'no' }],
      subtitleStyle: { fontSize: 'huge', color: '#ff0000' },
      ducking_settings: { target_db: -9, attack_ms: null },
    });
    expect(parts.tracks).toEqual([
      { id: 'A1', name: 'A1', kind: 'audio', muted: false, solo: false, locked: false, volume: 1, height: 200 },
    ]);
    expect(parts.subtitleStyle).toEqual({ ...defaultSubtitleStyle, color: '#ff0000' });
    expect(parts.duckingSettings).toEqual({ target_db: -9, attack_ms: 200, release_ms: 500 });
  });
});
