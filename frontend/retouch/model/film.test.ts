// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import {
  chromaticAberration,
  FILM_DEFAULTS,
  grain,
  highlightLayer,
  highlightRolloff,
  isFilmActive,
  planFilmRender,
  rebaseFilmPatch,
  renderFilmPasses,
  resetFilmPatch,
  temperatureTint,
  vignette,
  type FilmValues,
} from './film';
import { pixelAt, pixels, rgbRows, solid } from './testSupport/pixelFixtures';

const film = (over: Partial<FilmValues>): FilmValues => ({ ...FILM_DEFAULTS, ...over });
const luma = ([r, g, b]: number[]) => 0.2126 * r + 0.7152 * g + 0.0722 * b;

describe('temperature and tint', () => {
  it.each([
    [100, 0, [128, 128, 128], [137, 127, 116]],
    [-100, 0, [128, 128, 128], [119, 129, 140]],
    [0, 100, [128, 128, 128], [141, 123, 141]],
    [0, -100, [128, 128, 128], [116, 133, 116]],
    [100, 0, [255, 255, 255], [255, 252, 232]],
    [100, 100, [0, 0, 0], [0, 0, 0]],
  ])('temperature %d, tint %d: %j becomes %j', (t, k, input, output) => {
    const image = solid(1, 1, [...input, 255]);
    temperatureTint(image, t, k);
    expect(pixelAt(image, 0, 0)).toEqual([...output, 255]);
  });

  it('keeps the luma of mid-tones within rounding', () => {
    for (const colour of [
      [128, 128, 128],
      [200, 90, 40],
      [30, 160, 220],
    ]) {
      const image = solid(1, 1, [...colour, 255]);
      temperatureTint(image, 100, -60);
      expect(Math.abs(luma(pixelAt(image, 0, 0)) - luma(colour))).toBeLessThanOrEqual(0.5);
    }
  });
});

describe('highlight roll-off', () => {
  it('at 100 maps 255, 128, 64 and 0 to 170, 102, 57 and 0', () => {
    const image = pixels(4, 1, [
      [255, 128, 64, 9],
      [0, 0, 0, 255],
      [255, 255, 255, 255],
      [64, 64, 64, 255],
    ]);
    highlightRolloff(image, 100);
    expect(rgbRows(image)).toEqual([
      [170, 102, 57],
      [0, 0, 0],
      [170, 170, 170],
      [57, 57, 57],
    ]);
    expect(image.data[3]).toBe(9);
  });
});

describe('vignette', () => {
  it('keeps the centre, blackens the corner at full distance, dims the far corner almost to black', () => {
    const image = solid(100, 100, [255, 255, 255, 255]);
    vignette(image, 100);
    expect(pixelAt(image, 50, 50)).toEqual([255, 255, 255, 255]);
    expect(pixelAt(image, 0, 0)).toEqual([0, 0, 0, 255]);
    expect(pixelAt(image, 99, 99)).toEqual([8, 8, 8, 255]);
    // Within 40 % of the half-diagonal nothing changes.
    expect(pixelAt(image, 50 + 28, 50)).toEqual([255, 255, 255, 255]);
  });
});

describe('grain', () => {
  it.each([
    [
      'mono on mid-grey',
      4,
      [[128, 128, 128]],
      true,
      [
        [48, 48, 48],
        [132, 132, 132],
        [166, 166, 166],
        [90, 90, 90],
      ],
    ],
    [
      'black and white untouched, draws still taken',
      3,
      [
        [0, 0, 0],
        [255, 255, 255],
        [128, 128, 128],
      ],
      true,
      [
        [0, 0, 0],
        [255, 255, 255],
        [166, 166, 166],
      ],
    ],
  ])('%s', (_name, width, colours, mono, expected) => {
    const image = pixels(
      width,
      1,
      Array.from({ length: width }, (_, i) => [...colours[i % colours.length], 255]),
    );
    grain(image, 50, mono);
    expect(rgbRows(image)).toEqual(expected);
  });

  it('colour grain draws per channel, and two renders give the same pixels', () => {
    const render = () => {
      const image = solid(8, 8, [120, 130, 140, 255]);
      grain(image, 20, false);
      return image;
    };
    const a = render();
    expect(new Set(pixelAt(a, 0, 0).slice(0, 3)).size).toBe(3);
    expect(render().data).toEqual(a.data);
  });
});

describe('chromatic aberration', () => {
  const ramp = (width: number) =>
    pixels(
      width,
      1,
      Array.from({ length: width }, (_, x) => [x % 256, 7, (x * 3) % 256, 255]),
    );

  it('does nothing below 200 pixels at 50', () => {
    const image = ramp(199);
    const before = image.data.slice();
    chromaticAberration(image, 50);
    expect(image.data).toEqual(before);
  });

  it('shifts red outwards and blue inwards by one pixel at 200, green and alpha kept', () => {
    const image = ramp(200);
    chromaticAberration(image, 50);
    expect(pixelAt(image, 10, 0)).toEqual([9, 7, 33, 255]);
    expect(pixelAt(image, 100, 0)).toEqual([100, 7, 300 % 256, 255]);
    expect(pixelAt(image, 150, 0)).toEqual([151, 7, (149 * 3) % 256, 255]);
    expect(pixelAt(image, 0, 0)).toEqual([0, 7, 3, 255]);
    expect(pixelAt(image, 199, 0)).toEqual([199, 7, (198 * 3) % 256, 255]);
  });
});

describe('halation and pro-mist', () => {
  it('the highlight layer keeps only what lies above the threshold, opaque', () => {
    const image = pixels(3, 1, [
      [255, 255, 255, 10],
      [100, 100, 100, 255],
      [204, 204, 204, 255],
    ]);
    expect(rgbRows(highlightLayer(image, 0.6))).toEqual([
      [255, 255, 255],
      [0, 0, 0],
      [102, 102, 102],
    ]);
    expect(highlightLayer(image, 0.4).data[3]).toBe(255);
    expect(rgbRows(highlightLayer(image, 0.4))[2]).toEqual([136, 136, 136]);
  });

  it('halation adds the blurred layer to red only, pro-mist to all three, both capped', () => {
    const blur = vi.fn((layer: { data: Uint8ClampedArray }) => layer.data.map(() => 200));
    const base = () =>
      pixels(2, 1, [
        [250, 100, 20, 255],
        [10, 10, 10, 128],
      ]);
    const halo = renderFilmPasses(base(), film({ optHalation: 50 }), blur);
    expect(rgbRows(halo)).toEqual([
      [255, 100, 20],
      [110, 10, 10],
    ]);
    expect(blur).toHaveBeenLastCalledWith(expect.anything(), 8);
    const mist = renderFilmPasses(base(), film({ optProMist: 25 }), blur);
    expect(rgbRows(mist)).toEqual([
      [255, 150, 70],
      [60, 60, 60],
    ]);
    expect(blur).toHaveBeenLastCalledWith(expect.anything(), 15);
    expect(mist.data[7]).toBe(128);
  });
});

describe('film look activity and base', () => {
  it.each([
    [{}, false],
    [{ optGrainMono: false }, false],
    [{ optGrain: 0.1 }, true],
    [{ optTemperature: -1 }, true],
    [{ optTint: 3 }, true],
    [{ optChromAb: 1 }, true],
  ])('%j active: %s', (values, active) => {
    expect(isFilmActive(film(values))).toBe(active);
  });

  it.each([
    [
      'the first change keeps the current image as base',
      { currentImage: 'A', opticalBaseImage: null },
      { optGrain: 5 },
      { kind: 'render', base: 'A' },
    ],
    [
      'later changes render from the kept base',
      { currentImage: 'A+film', opticalBaseImage: 'A' },
      { optVignette: 5 },
      { kind: 'render', base: 'A' },
    ],
    ['all back at 0 shows the base again', { currentImage: 'A+film', opticalBaseImage: 'A' }, {}, { kind: 'showBase', base: 'A' }],
    ['no picture, nothing to do', { currentImage: null, opticalBaseImage: null }, { optGrain: 5 }, { kind: 'none' }],
  ])('%s', (_name, state, values, plan) => {
    expect(planFilmRender(state, film(values))).toEqual(plan);
  });

  it('Reset restores the image from before the first film change', () => {
    expect(resetFilmPatch({ currentImage: 'A+film', opticalBaseImage: 'A' })).toMatchObject({
      ...FILM_DEFAULTS,
      currentImage: 'A',
      opticalBaseImage: null,
    });
    expect(resetFilmPatch({ currentImage: 'A', opticalBaseImage: null }).currentImage).toBe('A');
  });

  it('an edit after a film look is not wiped by the next film change', () => {
    // Film on A, then an edit made from the shown film look gives B: the history change rebases.
    const after = { currentImage: 'B', ...rebaseFilmPatch() };
    expect(after).toMatchObject({ ...FILM_DEFAULTS, opticalBaseImage: null });
    expect(planFilmRender(after, film({ optGrain: 3 }))).toEqual({ kind: 'render', base: 'B' });
  });
});
