import { describe, expect, it } from 'vitest';
import { sourceTimeAt } from './clipTime';
import { colorCorrectionToCssFilter } from './colorFilter';
import { defaultColorCorrection, defaultSubtitleStyle, defaultTracks, makeTrack } from './defaults';
import { makeEditorId } from './ids';
import { collectLinkedClips } from './links';
import { getClipAtTime } from './operations/queries';
import { buildRenderManifest } from './renderManifest';
import { buildProjectDocument, emptyDocumentParts, readStoredDocument } from './storedDocument';
import { A1, V1, clip, linked } from './testing/fixtures';
import { buildFcpxml } from './interchange/fcpxml';
import { formatSrt } from './interchange/srt';

const heldStyle = { ...defaultSubtitleStyle, fontFamily: 'Mono', fontSize: 30, color: '#000', align: 'left', vPosition: 0.5 };

describe('the stored document', () => {
  it('a document written and read back gives the same parts', () => {
    const parts = {
      ...emptyDocumentParts(),
      clips: linked(clip('v', V1, 0, 2, { lut: 'warm', takeIndex: 1 }), clip('a', A1, 0, 2)),
      subtitles: [{ id: 's', start: 0, end: 1, text: 'two\nlines' }],
      duckingSettings: { target_db: -12, attack_ms: 100, release_ms: 300 },
    };
    const stored = JSON.parse(JSON.stringify(buildProjectDocument(parts)));
    expect(stored.global_settings).toEqual({ target_resolution: { width: 1920, height: 1080 }, fps: 30, sample_rate: 48000 });
    expect(readStoredDocument({ data: stored }, heldStyle)).toEqual(parts);
  });

  it.each([
    ['no document at all', { data: null }],
    ['an empty track list', { data: { tracks: [] } }],
    ['lists of the wrong type', { data: { tracks: 'V1', clips: {}, assets: 3, subtitles: null } }],
  ])('%s opens with the default tracks, -18 dB ducking and the held subtitle style', (_name, project) => {
    const parts = readStoredDocument(project, heldStyle);
    expect(parts).toEqual({
      tracks: [...defaultTracks],
      clips: [],
      assets: [],
      subtitles: [],
      subtitleStyle: heldStyle,
      duckingSettings: { target_db: -18, attack_ms: 200, release_ms: 500 },
    });
    expect(parts.tracks[0]).not.toBe(defaultTracks[0]);
  });

  it('manifest wins over data', () => {
    const parts = readStoredDocument({ manifest: { clips: [clip('m', V1, 0, 1)] }, data: { clips: [clip('d', V1, 0, 1)] } }, heldStyle);
    expect(parts.clips.map((c) => c.id)).toEqual(['m']);
  });

  it('a damaged document opens, and what reads it does not fail', () => {
    const data = {
      tracks: [{ id: 'V1', kind: 'video' }, 'junk'],
      clips: [
        { id: 'far', type: 'video', trackIndex: 5, startTime: 0, duration: 2, sourcePath: '/m/far.mp4' },
        { id: 'bare', type: 'video', trackIndex: 0, startTime: 1, duration: 1, sourcePath: '/m/b.mp4', transitionOut: null },
        { id: 'odd', type: 'hologram', trackIndex: 0, startTime: '3', sourcePath: 12 },
        null,
        7,
      ],
      subtitles: [{ id: 's', start: 'soon', text: null }, 'junk'],
    };
    const parts = readStoredDocument({ data }, heldStyle);
    expect(parts.tracks).toEqual([makeTrack('V1', 'video')]);
    expect(parts.clips.map((c) => c.id)).toEqual(['far', 'bare', 'odd']);
    expect(parts.clips[1]).toMatchObject({
      speed: 1,
      transitionOut: { type: 'none', duration: 0.5 },
      colorCorrection: defaultColorCorrection,
    });
    expect(parts.clips[2]).toMatchObject({ type: 'video', startTime: 0, duration: 0.1, sourcePath: '' });
    expect(parts.subtitles).toEqual([{ id: 's', start: 0, end: 0, text: '' }]);
    expect(formatSrt(parts.subtitles)).toBe('1\n00:00:00,000 --> 00:00:00,000\n\n');

    const manifest = buildRenderManifest({ ...parts, duckingSettings: parts.duckingSettings });
    expect(manifest.v1.clips.map((c) => c.source)).toEqual(['', '/m/b.mp4']);
    expect(
      buildFcpxml({ projectName: 'x', fps: 30, width: 1920, height: 1080, tracks: parts.tracks, clips: parts.clips, textOverlays: [] }),
    ).not.toMatch(/<asset-clip[^>]*far\.mp4/);
    expect(getClipAtTime(parts.clips, parts.tracks, 1.5, 'V1')?.id).toBe('bare');
  });
});

describe('ids', () => {
  it('two ids of one millisecond differ in their counter', () => {
    const [a, b] = [makeEditorId('clip'), makeEditorId('clip')];
    expect(a).toMatch(/^clip-\d+-\d+$/);
    expect(a).not.toBe(b);
    expect(makeEditorId()).toMatch(/^c-/);
  });
});

describe('link groups', () => {
  it.each([
    ['a clip whose only partner was deleted is alone', [clip('a', V1, 0, 1, { linkedClipIds: ['gone'] })], ['a'], ['a']],
    ['two clips listing each other give two, and the walk ends', linked(clip('a', V1, 0, 1), clip('b', A1, 0, 1)), ['a'], ['a', 'b']],
    [
      'a link is followed only from the clip that lists it',
      [clip('a', V1, 0, 1, { linkedClipIds: ['b'] }), clip('b', A1, 0, 1)],
      ['b'],
      ['b'],
    ],
    [
      'links are followed through members',
      [clip('a', V1, 0, 1, { linkedClipIds: ['b'] }), clip('b', A1, 0, 1, { linkedClipIds: ['c'] }), clip('c', A1, 2, 1)],
      ['a'],
      ['a', 'b', 'c'],
    ],
    ['a given id without a clip stays', [], ['x'], ['x']],
  ])('%s', (_name, clips, ids, group) => {
    expect([...collectLinkedClips(ids, clips)].sort()).toEqual(group);
  });
});

describe('colour correction preview', () => {
  it.each([
    [{}, ''],
    [{ temperature: -50 }, 'hue-rotate(20deg)'],
    [{ temperature: 50 }, 'sepia(0.25) hue-rotate(-5deg)'],
    [{ shadows: 30, brightness: 50, exposure: 20, tint: 10 }, 'brightness(1.5) brightness(1.1) hue-rotate(12deg) contrast(1.1)'],
  ])('%j gives "%s"', (over, filter) => {
    expect(colorCorrectionToCssFilter({ ...defaultColorCorrection, ...over })).toBe(filter);
  });
});

describe('source time', () => {
  it('a reversed clip shows the end of its span first', () => {
    const reversed = clip('r', V1, 10, 4, { trimStart: 2, speed: 0.5, reversed: true });
    expect(sourceTimeAt(reversed, 10)).toBe(4);
    expect(sourceTimeAt(reversed, 13.9)).toBeCloseTo(2.05);
    expect(sourceTimeAt({ ...reversed, reversed: false }, 12)).toBe(3);
  });
});
