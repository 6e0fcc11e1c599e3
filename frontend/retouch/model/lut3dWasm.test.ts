// @vitest-environment node
// The WebAssembly table pass gives applyLut3D's bytes: the exactness tables and tables of
// several sizes, on pictures with edge values, flat runs and more than one memory chunk.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { parseCubeLut } from './cube';
import { applyLut3D, PRECOMPUTED_RED_MAX_SIZE } from './lut3d';
import { lut3dWasmPass } from './lut3dWasm';
import { parkMillerRandom } from './random';
import { cubeText, EXACTNESS_TABLES, lookTable } from './testSupport/cubeFixtures';

// Built beside its source by the build's plugin before any test runs.
const kernel = readFileSync(join(import.meta.dirname, 'lut3d.wasm'));

const pictures: [string, () => Uint8ClampedArray][] = [
  [
    'every combination of 0, 1, 127, 128, 254 and 255',
    () => {
      const levels = [0, 1, 127, 128, 254, 255];
      const rgba: number[] = [];
      for (const r of levels) for (const g of levels) for (const b of levels) rgba.push(r, g, b, 77);
      return Uint8ClampedArray.from(rgba);
    },
  ],
  [
    // A repeat is only taken from a colour already worked out, never from the start.
    'flat white and black runs from the first pixel, an odd count',
    () => {
      const rgba = new Uint8ClampedArray(9 * 4).fill(255);
      rgba.fill(0, 16, 32);
      for (let p = 3; p < rgba.length; p += 4) rgba[p] = 200;
      return rgba;
    },
  ],
  [
    'seeded colours in runs of repeats, over several chunks',
    () => {
      const rnd = parkMillerRandom(99);
      const rgba = new Uint8ClampedArray(700_001 * 4);
      for (let p = 0; p < rgba.length; p += 4) {
        if (p > 0 && rnd() < 0.3) rgba.copyWithin(p, p - 4, p);
        else for (let c = 0; c < 4; c++) rgba[p + c] = Math.floor(rnd() * 256);
      }
      return rgba;
    },
  ],
];

const tables: [string, string][] = [
  ...EXACTNESS_TABLES,
  ...[2, 17, 33, PRECOMPUTED_RED_MAX_SIZE + 1, 65].map((n): [string, string] => [`size ${n}, graded look`, cubeText(lookTable(n, n))]),
];

describe('lut3dWasmPass', async () => {
  const pass = await lut3dWasmPass(kernel);

  it.each(tables)('%s: the same bytes as applyLut3D', (_name, text) => {
    const lut = parseCubeLut(text);
    for (const [picture, make] of pictures) {
      const source = make();
      expect(Buffer.from(pass!(source.slice(), lut)).equals(Buffer.from(applyLut3D(source.slice(), lut))), picture).toBe(true);
    }
  });

  it('changes only the view it is handed, with tables taken in turn', () => {
    const [first, second] = [tables[1], tables[3]].map(([, text]) => parseCubeLut(text));
    const source = pictures[0][1]();
    for (const lut of [first, second, first]) {
      const padded = new Uint8ClampedArray(source.length + 8).fill(9);
      padded.set(source, 4);
      pass!(padded.subarray(4, 4 + source.length), lut);
      expect([...padded.subarray(0, 4), ...padded.subarray(4 + source.length)]).toEqual(new Array(8).fill(9));
      expect(padded.subarray(4, 4 + source.length)).toEqual(applyLut3D(source.slice(), lut));
    }
  });

  it.each([tables[3], tables[4]])('%s, into another array over several chunks: the pixels stay as they were', (_name, text) => {
    const lut = parseCubeLut(text);
    const source = pictures[2][1]();
    const pixels = source.slice();
    const into = new Uint8ClampedArray(source.length).fill(9);
    expect(pass!(pixels, lut, into)).toBe(into);
    expect(Buffer.from(pixels).equals(Buffer.from(source))).toBe(true);
    expect(Buffer.from(into).equals(Buffer.from(applyLut3D(source.slice(), lut)))).toBe(true);
  });

  it('is null for bytes the engine cannot run', async () => {
    expect(await lut3dWasmPass(new Uint8Array([0, 97, 115, 109, 9, 9, 9, 9]))).toBeNull();
  });
});
