import { describe, expect, it } from 'vitest';
import { defaultColorCorrection, defaultDuckingSettings, defaultSubtitleStyle, defaultTitleStyle, makeTrack } from './defaults';
import { buildRenderManifest } from './renderManifest';
import { titlePresets } from './titlePresets';
import { colourAndOpacity } from './manifestText';
import { A1, A2, V1, V2, clip, timeline } from './testing/fixtures';

const dissolve = { type: 'cross-dissolve', duration: 1 };
const wipe = { type: 'wipe-left', duration: 0.5, luma_matte_path: '/m/matte.png' };

describe('render manifest', () => {
  it('a fixture timeline: places, junctions, upper clips, every sound clip, titles', () => {
    const s = timeline([
      clip('late', V1, 6, 2, { transitionIn: dissolve, reversed: true, flipH: true }),
      clip('first', V1, 0, 3, { trimStart: 2, speed: 2, lut: 'warm' }),
      clip('second', V1, 3, 2, { transitionIn: dissolve }),
      clip('title', V2, 1, 2, { type: 'text', sourcePath: '', textStyle: { ...defaultTitleStyle, text: 'Hello', color: '#fff' } }),
      clip('over', V2, 3, 3, { trimEnd: 1, transitionOut: wipe }),
      clip('bed2', A1, 4, 1, { volume: 0.5 }),
      clip('bed', A1, 2, 1, { volume: 0.8 }),
      clip('quiet', A2, 0, 1, { muted: true }),
    ]);
    s.tracks[A1] = { ...s.tracks[A1], volume: 0.5 };
    const options = { codec: 'prores_ks', crf: 0, preset: 'standard', width: 1280, height: 720, fps: 25, audio: 'exclude' as const };
    const manifest = buildRenderManifest({ ...s, duckingSettings: { ...defaultDuckingSettings } }, options);
    const look = {
      reversed: false,
      flip_h: false,
      flip_v: false,
      color_correction: { ...defaultColorCorrection },
      opacity: 100,
      fade_in: 0,
      fade_out: 0,
    };
    expect(manifest.v1).toEqual({
      clips: [
        { source: '/media/first.mp4', in_point: 2, out_point: 8, duration: 6, speed: 2, lut: 'warm', start: 0, ...look },
        { source: '/media/second.mp4', in_point: 0, out_point: 2, duration: 2, speed: 1, lut: null, start: 3, ...look },
        {
          source: '/media/late.mp4',
          in_point: 0,
          out_point: 2,
          duration: 2,
          speed: 1,
          lut: null,
          start: 6,
          ...look,
          reversed: true,
          flip_h: true,
        },
      ],
      // first→second meet and have second's dissolve; second→late are apart, so late's dissolve crosses no cut.
      transitions: [{ type: 'cross-dissolve', duration: 1, luma_matte_path: null, from_clip: 0, to_clip: 1 }],
    });
    expect(manifest.v2.clips).toEqual([
      { source: '/media/over.mp4', in_point: 0, out_point: 2, duration: 2, speed: 1, lut: null, start: 3, layer: 0, ...look },
    ]);
    expect(manifest.v2.overlays).toEqual([
      {
        rendered_png: '',
        start: 1,
        end: 3,
        x: '(W-w)/2',
        y: '(H-h)/2',
        text: 'Hello',
        font: 'sans',
        bold: true,
        italic: false,
        font_size: 64,
        color: '#FFFFFF',
        position_x: 50,
        position_y: 50,
        opacity: 100,
        align: 'center',
        line_height: 1.2,
        letter_spacing: 0,
        max_width: 80,
        padding: 0,
        border_radius: 0,
        background_color: '#000000',
        background_opacity: 0,
        stroke_color: '#000000',
        stroke_opacity: 100,
        stroke_width: 0,
        shadow_color: '#000000',
        shadow_opacity: 50,
        shadow_blur: 4,
      },
    ]);
    const sound = { in_point: 0, out_point: 1, speed: 1, muted: false, fade_in: 0, fade_out: 0 };
    expect(manifest.audio).toEqual({
      a1: {
        source: '/media/bed.mp4',
        volume: 0.4,
        fade_in: 0,
        fade_out: 0,
        clips: [
          { ...sound, source: '/media/bed.mp4', start: 2, volume: 0.4 },
          { ...sound, source: '/media/bed2.mp4', start: 4, volume: 0.25 },
        ],
      },
      a2: {
        source: '/media/quiet.mp4',
        volume: 0,
        fade_in: 0,
        fade_out: 0,
        clips: [{ ...sound, source: '/media/quiet.mp4', start: 0, volume: 1, muted: true }],
      },
    });
    expect(manifest.output).toEqual(options);
    expect(manifest.ducking_settings).toEqual(defaultDuckingSettings);
  });

  it("opacity and fades reach the film, a still's fades as a video's", () => {
    const faded = { opacity: 40, fadeIn: 0.5, fadeOut: 1.5 };
    const s = timeline([
      clip('video', V1, 0, 3, faded),
      clip('still', V1, 3, 2, { ...faded, type: 'image', sourcePath: '/media/still.png' }),
      clip('over', V2, 1, 1, { opacity: 50 }),
      clip('sound', A1, 0, 3, { fadeIn: 0.3, fadeOut: 0.7 }),
    ]);
    const manifest = buildRenderManifest({ ...s, duckingSettings: { ...defaultDuckingSettings } });
    const pick = ({ opacity, fade_in, fade_out }: { opacity: number; fade_in: number; fade_out: number }) => ({
      opacity,
      fade_in,
      fade_out,
    });
    expect(manifest.v1.clips.map(pick)).toEqual([
      { opacity: 40, fade_in: 0.5, fade_out: 1.5 },
      { opacity: 40, fade_in: 0.5, fade_out: 1.5 },
    ]);
    expect(manifest.v2.clips.map(pick)).toEqual([{ opacity: 50, fade_in: 0, fade_out: 0 }]);
    expect(manifest.audio.a1?.clips.map(({ fade_in, fade_out }) => ({ fade_in, fade_out }))).toEqual([{ fade_in: 0.3, fade_out: 0.7 }]);
  });

  it('the dissolve goes on its own junction, not the first one', () => {
    const s = timeline([clip('red', V1, 0, 2), clip('green', V1, 2, 2), clip('blue', V1, 4, 2, { transitionIn: dissolve })]);
    expect(buildRenderManifest({ ...s, duckingSettings: defaultDuckingSettings }).v1.transitions).toEqual([
      { type: 'cross-dissolve', duration: 1, luma_matte_path: null, from_clip: 1, to_clip: 2 },
    ]);
  });

  it('a muted track sends its clips muted; tracks above V1 are layered from the lowest', () => {
    const tracks = ['V3', 'V2', 'V1', 'A1'].map((id) => makeTrack(id, id[0] === 'A' ? 'audio' : 'video'));
    tracks[3] = { ...tracks[3], muted: true };
    const s = timeline([clip('top', 0, 0, 1, { type: 'image' }), clip('mid', 1, 0, 1), clip('sound', 3, 0, 1, { type: 'audio' })], {
      tracks,
    });
    const manifest = buildRenderManifest({ ...s, duckingSettings: defaultDuckingSettings });
    expect(manifest.v2.clips.map((c) => [c.source, c.layer])).toEqual([
      ['/media/top.mp4', 1],
      ['/media/mid.mp4', 0],
    ]);
    expect(manifest.audio.a1?.clips[0].muted).toBe(true);
  });

  it('subtitles go with their style; empty cues stay out', () => {
    const subtitles = [
      { id: 's1', start: 1, end: 2, text: 'Hi' },
      { id: 's2', start: 3, end: 4, text: '  ' },
    ];
    const manifest = buildRenderManifest({
      ...timeline([]),
      subtitles,
      subtitleStyle: defaultSubtitleStyle,
      duckingSettings: defaultDuckingSettings,
    });
    expect(manifest.subtitles).toEqual([{ start: 1, end: 2, text: 'Hi' }]);
    // The default style keeps white words readable on bright footage: an outline and a shadow.
    expect(manifest.subtitle_style).toEqual({
      font: 'sans',
      align: 'center',
      font_size: 24,
      color: '#FFFFFF',
      v_position: 0.9,
      background_color: '#000000',
      background_opacity: 0,
      outline_color: '#000000',
      outline_opacity: 100,
      outline_width: 2,
      shadow_color: '#000000',
      shadow_opacity: 60,
    });
  });

  it('a title carries every property of its style: the Lower Third preset, a stroke, italic words', () => {
    const lower = titlePresets.find((p) => p.id === 'lower-third')!;
    const style = { ...defaultTitleStyle, ...lower.style, strokeColor: '#ff0000', strokeWidth: 3, fontStyle: 'italic' };
    const s = timeline([clip('t', V2, 0, 5, { type: 'text', sourcePath: '', textStyle: style })]);
    const [overlay] = buildRenderManifest({ ...s, duckingSettings: defaultDuckingSettings }).v2.overlays;
    expect(overlay).toMatchObject({
      text: 'Name Here',
      bold: true,
      italic: true,
      font_size: 32,
      position_x: 10,
      position_y: 82,
      align: 'left',
      max_width: 40,
      padding: 12,
      border_radius: 6,
      background_color: '#000000',
      background_opacity: 70,
      stroke_color: '#FF0000',
      stroke_opacity: 100,
      stroke_width: 3,
    });
  });

  it.each([
    ['transparent', '#000000', 0],
    ['#fa0', '#FFAA00', 100],
    ['rgba(0, 0, 0, 0.6)', '#000000', 60],
    ['rgb(255,16,0)', '#FF1000', 100],
    ['hsl(0 0% 0%)', '#000000', 0],
  ])('the colour %s reaches the render as %s at %i %%', (css, color, opacity) => {
    expect(colourAndOpacity(css)).toEqual({ color, opacity });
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
