import { describe, expect, it } from 'vitest';
import { defaultDuckingSettings, makeTrack } from './defaults';
import { buildRenderManifest } from './renderManifest';
import { A1, A2, V1, V2, clip, timeline } from './testing/fixtures';

const dissolve = { type: 'cross-dissolve', duration: 1 };
const wipe = { type: 'wipe-left', duration: 0.5, luma_matte_path: '/m/matte.png' };

describe('render manifest', () => {
  it('a fixture timeline', () => {
    const s = timeline([
      clip('late', V1, 6, 2, { transitionIn: dissolve }),
      clip('first', V1, 0, 3, { trimStart: 2, speed: 2, lut: 'warm' }),
      clip('title', V2, 1, 2, { type: 'text', sourcePath: '' }),
      clip('over', V2, 3, 3, { trimEnd: 1, transitionOut: wipe, transitionIn: dissolve }),
      clip('bed2', A1, 4, 1, { volume: 0.5 }),
      clip('bed', A1, 2, 1, { volume: 0.8 }),
      clip('quiet', A2, 0, 1, { muted: true }),
    ]);
    s.tracks[A1] = { ...s.tracks[A1], volume: 0.5 };
    const manifest = buildRenderManifest(
      { ...s, duckingSettings: { ...defaultDuckingSettings } },
      {
        codec: 'prores_ks',
        crf: 0,
        preset: 'standard',
        width: 1280,
        height: 720,
        fps: 25,
      },
    );
    expect(manifest).toEqual({
      v1: {
        clips: [
          { source: '/media/first.mp4', in_point: 2, out_point: 8, duration: 6, speed: 2, lut: 'warm' },
          { source: '/media/over.mp4', in_point: 0, out_point: 2, duration: 2, speed: 1, lut: null },
          { source: '/media/late.mp4', in_point: 0, out_point: 2, duration: 2, speed: 1, lut: null },
        ],
        // first→over has nothing but over's own incoming dissolve; over→late: the outgoing side wins.
        transitions: [
          { type: 'cross-dissolve', duration: 1, luma_matte_path: null },
          { type: 'wipe-left', duration: 0.5, luma_matte_path: '/m/matte.png' },
        ],
      },
      v2: { overlays: [{ rendered_png: '', start: 1, end: 3, x: '(W-w)/2', y: '(H-h)/2' }] },
      audio: {
        a1: { source: '/media/bed.mp4', volume: 0.4, fade_in: 0, fade_out: 0 },
        a2: { source: '/media/quiet.mp4', volume: 0, fade_in: 0, fade_out: 0 },
      },
      ducking_settings: defaultDuckingSettings,
      output: { codec: 'prores_ks', crf: 0, preset: 'standard', width: 1280, height: 720, fps: 25 },
    });
  });

  it('junctions without a transition add nothing: three clips with one transition give one entry', () => {
    const s = timeline([
      clip('a', V1, 0, 1),
      clip('b', V1, 1, 1, { transitionOut: { type: 'none', duration: 1 } }),
      clip('c', V1, 2, 1, { transitionIn: dissolve }),
    ]);
    const zeroLength = timeline([clip('a', V1, 0, 1, { transitionOut: { type: 'fade', duration: 0 } }), clip('b', V1, 1, 1)]);
    expect(buildRenderManifest({ ...s, duckingSettings: defaultDuckingSettings }).v1.transitions).toHaveLength(1);
    expect(buildRenderManifest({ ...zeroLength, duckingSettings: defaultDuckingSettings }).v1.transitions).toEqual([]);
  });

  it('only the first three audio tracks are sent, and only tracks with clips', () => {
    const tracks = ['V1', 'A1', 'A2', 'A3', 'A4'].map((id) => makeTrack(id, id[0] === 'A' ? 'audio' : 'video'));
    const s = timeline(
      [2, 3, 4].map((track) => clip(`on${track}`, track, 0, 1, { type: 'audio' })),
      { tracks },
    );
    expect(Object.keys(buildRenderManifest({ ...s, duckingSettings: defaultDuckingSettings }).audio)).toEqual(['a2', 'a3']);
  });

  it('without options the output carries the defaults and no size or rate', () => {
    const output = buildRenderManifest({ ...timeline([]), duckingSettings: defaultDuckingSettings }).output;
    expect(output).toEqual({ codec: 'libx264', crf: 18, preset: 'medium' });
  });

  it('a picture clip on an audio track, or on a track that does not exist, is not in the main sequence', () => {
    const s = timeline([clip('odd', A1, 0, 1, { type: 'video' }), clip('far', 9, 0, 1, { type: 'image' })]);
    const manifest = buildRenderManifest({ ...s, duckingSettings: defaultDuckingSettings });
    expect(manifest.v1.clips).toEqual([]);
    expect(manifest.audio.a1?.source).toBe('/media/odd.mp4');
  });
});
