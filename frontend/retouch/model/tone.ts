// Tone adjustments: the live preview (CSS and SVG filter) and the baked pixels of Apply.
import { clamp, type PixelBuffer } from './pixels';

export interface ToneValues {
  brightness: number;
  contrast: number;
  saturation: number;
  redShift: number;
  greenShift: number;
  blueShift: number;
  gamma: number;
}

export const TONE_DEFAULTS: ToneValues = {
  brightness: 0,
  contrast: 0,
  saturation: 0,
  redShift: 0,
  greenShift: 0,
  blueShift: 0,
  gamma: 0,
};

export const TONE_FILTER_ID = 'brisquel-tone-filter';

export const clampTone = (value: number) => clamp(value, -100, 100);

const hasBasic = (t: ToneValues) => t.brightness !== 0 || t.contrast !== 0 || t.saturation !== 0;
const hasShift = (t: ToneValues) => t.redShift !== 0 || t.greenShift !== 0 || t.blueShift !== 0;
const hasChannels = (t: ToneValues) => hasShift(t) || t.gamma !== 0;

export const hasTone = (t: ToneValues) => hasBasic(t) || hasChannels(t);

/** The three CSS functions, for the preview and for the 2-D context's filter; "none" without them. */
export function toneCanvasFilter(t: ToneValues): string {
  if (!hasBasic(t)) return 'none';
  return `brightness(${1 + t.brightness / 100}) contrast(${1 + t.contrast / 100}) saturate(${1 + t.saturation / 100})`;
}

/** The canvas's CSS filter while previewing; empty when every value is 0. */
export function toneFilterCss(t: ToneValues): string {
  const parts: string[] = [];
  if (hasBasic(t)) parts.push(toneCanvasFilter(t));
  if (hasChannels(t)) parts.push(`url(#${TONE_FILTER_ID})`);
  return parts.join(' ');
}

export const gammaExponent = (gamma: number) => Math.pow(3, -gamma / 100);

/** What the SVG filter holds; null while no shift or gamma is set (the filter is then absent). */
export interface ToneSvgFilter {
  id: string;
  /** Slopes of the linear R, G, B transfer, when a shift is set. */
  slopes: [number, number, number] | null;
  /** Exponent of the gamma R, G, B transfer (amplitude 1, offset 0), when gamma is set. */
  exponent: number | null;
}

export function toneSvgFilter(t: ToneValues): ToneSvgFilter | null {
  if (!hasChannels(t)) return null;
  return {
    id: TONE_FILTER_ID,
    slopes: hasShift(t) ? [1 + t.redShift / 100, 1 + t.greenShift / 100, 1 + t.blueShift / 100] : null,
    exponent: t.gamma !== 0 ? gammaExponent(t.gamma) : null,
  };
}

/** The shift and gamma step of Apply, after the CSS functions were drawn. Alpha stays. */
export function applyToneChannels(image: PixelBuffer, t: ToneValues): PixelBuffer {
  if (!hasChannels(t)) return image;
  const exponent = t.gamma !== 0 ? gammaExponent(t.gamma) : null;
  // Each output depends on one input byte only: one table per channel.
  const tables = [t.redShift, t.greenShift, t.blueShift].map((shift) => {
    const table = new Uint8ClampedArray(256);
    for (let v = 0; v < 256; v++) {
      let out = v * (1 + shift / 100);
      if (exponent !== null) out = 255 * Math.pow(Math.max(0, out / 255), exponent);
      table[v] = Math.round(out);
    }
    return table;
  });
  const [r, g, b] = tables;
  const d = image.data;
  for (let p = 0; p < d.length; p += 4) {
    d[p] = r[d[p]];
    d[p + 1] = g[d[p + 1]];
    d[p + 2] = b[d[p + 2]];
  }
  return image;
}
