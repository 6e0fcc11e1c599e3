// Trilinear application of a 3-D look-up table to RGBA pixels. Per pixel the
// interpolation runs along red on the four green/blue corners, then along green for
// the lower and upper blue index, then along blue, in doubles.
import type { ParsedCubeLut } from './cube';

export type CubeTable = Pick<ParsedCubeLut, 'size' | 'table'>;

/**
 * A table pass: applyLut3D, or a faster one that gives the same bytes. It writes the
 * answer into `into` (the same length; by default the pixels themselves) and answers it.
 */
export type LutPass = (pixels: Uint8ClampedArray, lut: CubeTable, into?: Uint8ClampedArray) => Uint8ClampedArray;

/** Tables up to this size get the red step precomputed (256·N²·3 doubles, 6.7 MB at 33). */
export const PRECOMPUTED_RED_MAX_SIZE = 48;

/** Per 8-bit value: lower and upper lattice offset along one axis, and the fraction. */
function axis(n: number, stride: number) {
  const d = n - 1;
  const lo = new Int32Array(256);
  const hi = new Int32Array(256);
  const frac = new Float64Array(256);
  for (let v = 0; v < 256; v++) {
    const c = (v / 255) * d;
    const i0 = Math.floor(c);
    lo[v] = i0 * stride;
    hi[v] = Math.min(i0 + 1, d) * stride;
    frac[v] = c - i0;
  }
  return { lo, hi, frac };
}

const lerp = (a: number, b: number, f: number) => a + (b - a) * f;

/**
 * The red step for every red value and every green/blue lattice point, laid out
 * [R][blue][green][channel] like the table itself without its red axis.
 */
function alongRed(lut: CubeTable): Float64Array {
  const n = lut.size;
  const t = lut.table;
  const { lo, hi, frac } = axis(n, 3);
  const out = new Float64Array(256 * n * n * 3);
  let o = 0;
  for (let R = 0; R < 256; R++) {
    const r0 = lo[R];
    const r1 = hi[R];
    const f = frac[R];
    for (let q = 0; q < n * n * n * 3; q += n * 3) {
      out[o++] = lerp(t[q + r0], t[q + r1], f);
      out[o++] = lerp(t[q + r0 + 1], t[q + r1 + 1], f);
      out[o++] = lerp(t[q + r0 + 2], t[q + r1 + 2], f);
    }
  }
  return out;
}

/** The green and blue steps from four red-interpolated corners. */
function greenBlue(a: ArrayLike<number>, c00: number, c10: number, c01: number, c11: number, fg: number, fb: number): number {
  return lerp(lerp(a[c00], a[c10], fg), lerp(a[c01], a[c11], fg), fb);
}

/**
 * Writes the pixels' answer into `into` (by default in place) and returns it. Alpha is
 * kept; table values outside 0..1 are clamped by the final rounding into 0..255.
 */
export function applyLut3D(pixels: Uint8ClampedArray, lut: CubeTable, into = pixels): Uint8ClampedArray {
  const n = lut.size;
  const precomputed = n <= PRECOMPUTED_RED_MAX_SIZE;
  // With the red step precomputed, corners are looked up per red value; else per red index.
  const a: ArrayLike<number> = precomputed ? alongRed(lut) : lut.table;
  const red = axis(n, 3);
  const { lo: gLo, hi: gHi, frac: gFrac } = axis(n, 3 * (precomputed ? 1 : n));
  const { lo: bLo, hi: bHi, frac: bFrac } = axis(n, 3 * n * (precomputed ? 1 : n));
  const redPlane = n * n * 3;
  const t = lut.table;
  // Flat areas repeat colours; the previous pixel's answer is reused as is.
  let lastR = -1;
  let lastG = -1;
  let lastB = -1;
  let outR = 0;
  let outG = 0;
  let outB = 0;

  for (let p = 0; p < pixels.length; p += 4) {
    const R = pixels[p];
    const G = pixels[p + 1];
    const B = pixels[p + 2];
    if (R !== lastR || G !== lastG || B !== lastB) {
      lastR = R;
      lastG = G;
      lastB = B;
      const fg = gFrac[G];
      const fb = bFrac[B];
      const q00 = bLo[B] + gLo[G];
      const q10 = bLo[B] + gHi[G];
      const q01 = bHi[B] + gLo[G];
      const q11 = bHi[B] + gHi[G];
      if (precomputed) {
        const r = R * redPlane;
        outR = Math.round(greenBlue(a, r + q00, r + q10, r + q01, r + q11, fg, fb) * 255);
        outG = Math.round(greenBlue(a, r + q00 + 1, r + q10 + 1, r + q01 + 1, r + q11 + 1, fg, fb) * 255);
        outB = Math.round(greenBlue(a, r + q00 + 2, r + q10 + 2, r + q01 + 2, r + q11 + 2, fg, fb) * 255);
      } else {
        const r0 = red.lo[R];
        const r1 = red.hi[R];
        const fr = red.frac[R];
        outR = Math.round(trilinear(t, q00, q10, q01, q11, r0, r1, fr, fg, fb) * 255);
        outG = Math.round(trilinear(t, q00 + 1, q10 + 1, q01 + 1, q11 + 1, r0, r1, fr, fg, fb) * 255);
        outB = Math.round(trilinear(t, q00 + 2, q10 + 2, q01 + 2, q11 + 2, r0, r1, fr, fg, fb) * 255);
      }
    }
    // The clamped array stores negatives as 0 and values above 255 as 255.
    into[p] = outR;
    into[p + 1] = outG;
    into[p + 2] = outB;
    into[p + 3] = pixels[p + 3];
  }
  return into;
}

function trilinear(
  t: Float32Array,
  q00: number,
  q10: number,
  q01: number,
  q11: number,
  r0: number,
  r1: number,
  fr: number,
  fg: number,
  fb: number,
): number {
  return lerp(
    lerp(lerp(t[q00 + r0], t[q00 + r1], fr), lerp(t[q10 + r0], t[q10 + r1], fr), fg),
    lerp(lerp(t[q01 + r0], t[q01 + r1], fr), lerp(t[q11 + r0], t[q11 + r1], fr), fg),
    fb,
  );
}
