// Trilinear application of a 3-D look-up table to RGBA pixels.
import type { ParsedCubeLut } from './cube';

export type CubeTable = Pick<ParsedCubeLut, 'size' | 'table'>;

/** Per 8-bit value: lower and upper table offsets along one axis, and the fraction. */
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

/** Along red on the four green/blue corners, then along green, then along blue. */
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
  let a = t[q00 + r0];
  const c00 = a + (t[q00 + r1] - a) * fr;
  a = t[q10 + r0];
  const c10 = a + (t[q10 + r1] - a) * fr;
  a = t[q01 + r0];
  const c01 = a + (t[q01 + r1] - a) * fr;
  a = t[q11 + r0];
  const c11 = a + (t[q11 + r1] - a) * fr;
  const c0 = c00 + (c10 - c00) * fg;
  const c1 = c01 + (c11 - c01) * fg;
  return c0 + (c1 - c0) * fb;
}

/**
 * Changes the pixels in place and returns them. Alpha is never touched; table
 * values outside 0..1 are clamped by the final rounding into 0..255.
 */
export function applyLut3D(pixels: Uint8ClampedArray, lut: CubeTable): Uint8ClampedArray {
  const n = lut.size;
  const t = lut.table;
  const red = axis(n, 3);
  const green = axis(n, 3 * n);
  const blue = axis(n, 3 * n * n);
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
      const r0 = red.lo[R];
      const r1 = red.hi[R];
      const fr = red.frac[R];
      const fg = green.frac[G];
      const fb = blue.frac[B];
      const q00 = blue.lo[B] + green.lo[G];
      const q10 = blue.lo[B] + green.hi[G];
      const q01 = blue.hi[B] + green.lo[G];
      const q11 = blue.hi[B] + green.hi[G];
      outR = Math.round(trilinear(t, q00, q10, q01, q11, r0, r1, fr, fg, fb) * 255);
      outG = Math.round(trilinear(t, q00 + 1, q10 + 1, q01 + 1, q11 + 1, r0, r1, fr, fg, fb) * 255);
      outB = Math.round(trilinear(t, q00 + 2, q10 + 2, q01 + 2, q11 + 2, r0, r1, fr, fg, fb) * 255);
    }
    // The clamped array stores negatives as 0 and values above 255 as 255.
    pixels[p] = outR;
    pixels[p + 1] = outG;
    pixels[p + 2] = outB;
  }
  return pixels;
}
