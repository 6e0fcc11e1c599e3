// The film look: seven pixel passes over the kept base image, and the rules of its base.
import type { Picture } from './picture';
import { clamp, type PixelBuffer } from './pixels';
import { parkMillerRandom } from './random';

export interface FilmValues {
  optGrain: number;
  optGrainMono: boolean;
  optRolloff: number;
  optHalation: number;
  optChromAb: number;
  optVignette: number;
  optProMist: number;
  optTemperature: number;
  optTint: number;
}

export type FilmAmount = Exclude<keyof FilmValues, 'optGrainMono'>;

export const FILM_DEFAULTS: FilmValues = {
  optGrain: 0,
  optGrainMono: true,
  optRolloff: 0,
  optHalation: 0,
  optChromAb: 0,
  optVignette: 0,
  optProMist: 0,
  optTemperature: 0,
  optTint: 0,
};

export const FILM_RANGES: Record<FilmAmount, readonly [number, number]> = {
  optGrain: [0, 50],
  optRolloff: [0, 100],
  optHalation: [0, 100],
  optChromAb: [0, 50],
  optVignette: [0, 100],
  optProMist: [0, 100],
  optTemperature: [-100, 100],
  optTint: [-100, 100],
};

export const clampFilm = (key: FilmAmount, value: number) => clamp(value, FILM_RANGES[key][0], FILM_RANGES[key][1]);

/** The mono switch alone changes nothing. */
export function isFilmActive(v: FilmValues): boolean {
  return (
    v.optGrain > 0 ||
    v.optRolloff > 0 ||
    v.optHalation > 0 ||
    v.optChromAb > 0 ||
    v.optVignette > 0 ||
    v.optProMist > 0 ||
    v.optTemperature !== 0 ||
    v.optTint !== 0
  );
}

const toByte = (v: number) => clamp(Math.round(v * 255), 0, 255);
const luma = (r: number, g: number, b: number) => 0.2126 * r + 0.7152 * g + 0.0722 * b;

/** Warmer or cooler, greener or more magenta, keeping each pixel's Rec. 709 luma. */
export function temperatureTint(image: PixelBuffer, temperature: number, tint: number): void {
  const d = image.data;
  for (let p = 0; p < d.length; p += 4) {
    const r = d[p] / 255;
    const g = d[p + 1] / 255;
    const b = d[p + 2] / 255;
    const l = luma(r, g, b);
    let r2 = r + l * (0.0008 * temperature + 0.0006 * tint);
    let g2 = g - l * 0.0008 * tint;
    let b2 = b + l * (0.0006 * tint - 0.0008 * temperature);
    const l2 = luma(r2, g2, b2);
    if (l2 > 0) {
      const k = l / l2;
      r2 *= k;
      g2 *= k;
      b2 *= k;
    }
    d[p] = toByte(r2);
    d[p + 1] = toByte(g2);
    d[p + 2] = toByte(b2);
  }
}

export function highlightRolloff(image: PixelBuffer, amount: number): void {
  const s = amount / 100;
  const table = new Uint8ClampedArray(256);
  for (let c = 0; c < 256; c++) {
    const v = c / 255;
    table[c] = Math.round((255 * v) / (1 + 0.5 * s * v));
  }
  const d = image.data;
  for (let p = 0; p < d.length; p += 4) {
    d[p] = table[d[p]];
    d[p + 1] = table[d[p + 1]];
    d[p + 2] = table[d[p + 2]];
  }
}

/** Darkening from 40 % of the half-diagonal outwards, full at the corner's distance. */
export function vignette(image: PixelBuffer, amount: number): void {
  const { data: d, width: w, height: h } = image;
  const cx = w / 2;
  const cy = h / 2;
  const radius = Math.sqrt(cx * cx + cy * cy);
  for (let y = 0; y < h; y++) {
    const dy = (y - cy) / radius;
    for (let x = 0; x < w; x++) {
      const dx = (x - cx) / radius;
      const dist = Math.sqrt(dx * dx + dy * dy);
      const factor = 1 - (clamp((dist - 0.4) * 1.667, 0, 1) * amount) / 100;
      if (factor === 1) continue;
      const p = (y * w + x) * 4;
      d[p] = Math.round(d[p] * factor);
      d[p + 1] = Math.round(d[p + 1] * factor);
      d[p + 2] = Math.round(d[p + 2] * factor);
    }
  }
}

/**
 * Seeded grain, strongest on mid-grey. The generator starts at 42 on every call and
 * draws for every pixel, so the pattern never depends on the picture's content.
 */
export function grain(image: PixelBuffer, amount: number, mono: boolean): void {
  const a = amount / 50;
  const rnd = parkMillerRandom(42);
  const d = image.data;
  for (let p = 0; p < d.length; p += 4) {
    const l = (d[p] + d[p + 1] + d[p + 2]) / 765;
    const w = 4 * l * (1 - l);
    // The clamped array rounds the sums with ties to even.
    if (mono) {
      const n = (rnd() - 0.5) * 2 * a * w * 80;
      d[p] += n;
      d[p + 1] += n;
      d[p + 2] += n;
    } else {
      d[p] += (rnd() - 0.5) * 2 * a * w * 80;
      d[p + 1] += (rnd() - 0.5) * 2 * a * w * 80;
      d[p + 2] += (rnd() - 0.5) * 2 * a * w * 80;
    }
  }
}

/** Red and blue pulled apart horizontally, away from the centre column. */
export function chromaticAberration(image: PixelBuffer, amount: number): void {
  const { data: d, width: w, height: h } = image;
  const k = Math.round(amount * w * 0.00005);
  if (k === 0) return;
  const src = d.slice();
  for (let y = 0; y < h; y++) {
    const row = y * w;
    for (let x = 0; x < w; x++) {
      const s = Math.sign(x - w / 2);
      const p = (row + x) * 4;
      d[p] = src[(row + clamp(x + s * k, 0, w - 1)) * 4];
      d[p + 2] = src[(row + clamp(x - s * k, 0, w - 1)) * 4 + 2];
    }
  }
}

/** The opaque highlight layer of halation and pro-mist: pixels above the luma threshold, scaled. */
export function highlightLayer(image: PixelBuffer, threshold: number): PixelBuffer {
  const src = image.data;
  const out = new Uint8ClampedArray(src.length);
  for (let p = 0; p < src.length; p += 4) {
    const l = luma(src[p], src[p + 1], src[p + 2]) / 255;
    const m = Math.max(0, (l - threshold) / (1 - threshold));
    out[p] = Math.round(src[p] * m);
    out[p + 1] = Math.round(src[p + 1] * m);
    out[p + 2] = Math.round(src[p + 2] * m);
    out[p + 3] = 255;
  }
  return { data: out, width: image.width, height: image.height };
}

/** Adds a blurred layer (red only, or all three channels) scaled by amount %, capped at 255. */
export function addGlow(image: PixelBuffer, blurred: Uint8ClampedArray, amount: number, redOnly: boolean): void {
  const d = image.data;
  const k = amount / 100;
  for (let p = 0; p < d.length; p += 4) {
    d[p] += Math.round(blurred[p] * k);
    if (redOnly) continue;
    d[p + 1] += Math.round(blurred[p + 1] * k);
    d[p + 2] += Math.round(blurred[p + 2] * k);
  }
}

/** The canvas's Gaussian blur ("blur(Npx)"), handed in: it needs a real 2-D context. */
export type BlurLayer = (layer: PixelBuffer, radiusPx: number) => Uint8ClampedArray;

export const HALATION_BLUR_PX = 8;
export const PRO_MIST_BLUR_PX = 15;

/** Runs the active passes in order, each on what the previous one wrote. */
export function renderFilmPasses(image: PixelBuffer, v: FilmValues, blur: BlurLayer): PixelBuffer {
  if (v.optTemperature !== 0 || v.optTint !== 0) temperatureTint(image, v.optTemperature, v.optTint);
  if (v.optRolloff > 0) highlightRolloff(image, v.optRolloff);
  if (v.optVignette > 0) vignette(image, v.optVignette);
  if (v.optGrain > 0) grain(image, v.optGrain, v.optGrainMono);
  if (v.optChromAb > 0) chromaticAberration(image, v.optChromAb);
  if (v.optHalation > 0) addGlow(image, blur(highlightLayer(image, 0.6), HALATION_BLUR_PX), v.optHalation, true);
  if (v.optProMist > 0) addGlow(image, blur(highlightLayer(image, 0.4), PRO_MIST_BLUR_PX), v.optProMist, false);
  return image;
}

/** Generic over the picture, so the rules read the same for any handle of one. */
export interface FilmImageState<P = Picture> {
  currentImage: P | null;
  opticalBaseImage: P | null;
}

/**
 * What one render does: nothing, show the base again, or render the passes from it.
 * Either way the base is kept as `opticalBaseImage`.
 */
export type FilmRenderPlan<P = Picture> = { kind: 'none' } | { kind: 'showBase' | 'render'; base: P };

export function planFilmRender<P>(s: FilmImageState<P>, v: FilmValues): FilmRenderPlan<P> {
  // The first film change keeps the image shown then as the base.
  const base = s.opticalBaseImage ?? s.currentImage;
  if (!base) return { kind: 'none' };
  return { kind: isFilmActive(v) ? 'render' : 'showBase', base };
}

/** "Reset": defaults, no base, and the kept base shown again. */
export function resetFilmPatch<P>(s: FilmImageState<P>): FilmValues & FilmImageState<P> {
  return { ...FILM_DEFAULTS, opticalBaseImage: null, currentImage: s.opticalBaseImage ?? s.currentImage };
}

/**
 * After a history change (a new entry, undo, redo) or a load. The image shown is then a
 * history entry, or an operation's result made from the film look as shown, so the look
 * is already in it: the values go back to their defaults and the next film change takes
 * that image as its base. A render still running must not land (see the render token).
 */
export function rebaseFilmPatch(): FilmValues & { opticalBaseImage: null } {
  return { ...FILM_DEFAULTS, opticalBaseImage: null };
}

/** The film values alone, out of a state that holds more. */
export const filmValuesOf = (s: FilmValues): FilmValues => ({
  optGrain: s.optGrain,
  optGrainMono: s.optGrainMono,
  optRolloff: s.optRolloff,
  optHalation: s.optHalation,
  optChromAb: s.optChromAb,
  optVignette: s.optVignette,
  optProMist: s.optProMist,
  optTemperature: s.optTemperature,
  optTint: s.optTint,
});

/** The look a history entry carries: the values it was rendered with, from which entry. */
export interface FilmLook<P = Picture> {
  base: P;
  film: FilmValues;
}

/**
 * After a move through the history: an entry that is a film look shows its values and
 * keeps its base, so a new setting renders from that base and replaces the look instead
 * of adding a second pass over it; any other entry starts without a look.
 */
export function entryFilmPatch<P>(look: FilmLook<P> | undefined): FilmValues & { opticalBaseImage: P | null } {
  return look ? { ...look.film, opticalBaseImage: look.base } : rebaseFilmPatch();
}
