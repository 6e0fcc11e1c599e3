// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { applyToneChannels, TONE_DEFAULTS, toneCanvasFilter, toneFilterCss, toneSvgFilter, type ToneValues } from './tone';

const tone = (over: Partial<ToneValues>): ToneValues => ({ ...TONE_DEFAULTS, ...over });

describe('tone preview', () => {
  it.each([
    [{}, ''],
    [{ brightness: 20 }, 'brightness(1.2) contrast(1) saturate(1)'],
    [{ contrast: -50, saturation: 100 }, 'brightness(1) contrast(0.5) saturate(2)'],
    [{ gamma: 10 }, 'url(#brisquel-tone-filter)'],
    [{ brightness: -100, blueShift: 5 }, 'brightness(0) contrast(1) saturate(1) url(#brisquel-tone-filter)'],
  ])('%j gives the CSS filter "%s"', (values, css) => {
    expect(toneFilterCss(tone(values))).toBe(css);
  });

  it('the 2-D context draws plainly without brightness, contrast or saturation', () => {
    expect(toneCanvasFilter(tone({ redShift: 30, gamma: 40 }))).toBe('none');
  });

  it.each([
    ['only the CSS functions', { brightness: 30, saturation: -20 }, null],
    ['a shift', { greenShift: -40 }, { id: 'brisquel-tone-filter', slopes: [1, 0.6, 1], exponent: null }],
    ['gamma +100', { gamma: 100 }, { id: 'brisquel-tone-filter', slopes: null, exponent: 1 / 3 }],
    ['gamma -100 with a shift', { gamma: -100, redShift: 50 }, { id: 'brisquel-tone-filter', slopes: [1.5, 1, 1], exponent: 3 }],
  ])('the SVG filter with %s', (_name, values, filter) => {
    expect(toneSvgFilter(tone(values))).toEqual(filter);
  });
});

describe('tone Apply: shifts and gamma', () => {
  const greys = (...levels: number[]) => ({
    data: new Uint8ClampedArray(levels.flatMap((v) => [v, v, v, 200])),
    width: levels.length,
    height: 1,
  });
  const reds = (image: { data: Uint8ClampedArray }) => Array.from(image.data).filter((_, i) => i % 4 === 0);

  it.each([
    [{ gamma: 100 }, [0, 64, 128, 192, 255], [0, 161, 203, 232, 255]],
    [{ gamma: -100 }, [0, 64, 128, 192, 255], [0, 4, 32, 109, 255]],
    [{ redShift: 50 }, [0, 100, 171, 200], [0, 150, 257, 300].map((v) => Math.min(255, v))],
    [{ redShift: -100 }, [50, 255], [0, 0]],
    // The shift comes first; gamma then bends the shifted value.
    [{ redShift: -50, gamma: 100 }, [128], [161]],
  ])('%j maps red %j to %j', (values, input, output) => {
    expect(reds(applyToneChannels(greys(...input), tone(values)))).toEqual(output);
  });

  it('leaves alpha and the unshifted channels alone', () => {
    const image = applyToneChannels(greys(90), tone({ blueShift: 20 }));
    expect(Array.from(image.data)).toEqual([90, 90, 108, 200]);
  });
});
