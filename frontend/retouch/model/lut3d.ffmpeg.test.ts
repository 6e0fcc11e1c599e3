// @vitest-environment node
// applyLut3D against ffmpeg's lut3d filter (trilinear) on float planes, where the
// tool neither truncates nor converts: the reference is the same arithmetic.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { parseCubeLut } from './cube';
import { applyLut3D, PRECOMPUTED_RED_MAX_SIZE } from './lut3d';
import { parkMillerRandom } from './random';
import { EXACTNESS_TABLES } from './testSupport/cubeFixtures';

const dir = mkdtempSync(join(tmpdir(), 'lut3d-ffmpeg-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

/** All grey levels, 0 and 255 on each axis, every lattice point, seeded random colours. */
function testColours(size: number): number[][] {
  const colours: number[][] = [];
  for (let v = 0; v < 256; v++) {
    colours.push([v, v, v]);
    for (const [a, b] of [
      [0, 0],
      [0, 255],
      [255, 0],
      [255, 255],
    ])
      colours.push([v, a, b], [a, v, b], [a, b, v]);
  }
  const step = (i: number) => Math.round((i * 255) / (size - 1));
  for (let b = 0; b < size; b++) for (let g = 0; g < size; g++) for (let r = 0; r < size; r++) colours.push([step(r), step(g), step(b)]);
  const rnd = parkMillerRandom(20261216);
  for (let i = 0; i < 10_000; i++) colours.push([0, 0, 0].map(() => Math.floor(rnd() * 256)));
  return colours;
}

/** ffmpeg's answer as floats per colour, planes in G, B, R order. */
function ffmpegLut(cubePath: string, colours: number[][]): Float32Array[] {
  const width = 256;
  const height = Math.ceil(colours.length / width);
  const plane = width * height;
  const input = new Float32Array(plane * 3);
  colours.forEach(([r, g, b], i) => {
    input[i] = g / 255;
    input[plane + i] = b / 255;
    input[2 * plane + i] = r / 255;
  });
  const ffmpeg = spawnSync(
    'ffmpeg',
    [
      '-v',
      'error',
      '-f',
      'rawvideo',
      '-pix_fmt',
      'gbrpf32le',
      '-s',
      `${width}x${height}`,
      '-i',
      'pipe:0',
      '-vf',
      `lut3d=file=${cubePath}:interp=trilinear`,
      '-f',
      'rawvideo',
      '-pix_fmt',
      'gbrpf32le',
      'pipe:1',
    ],
    { input: Buffer.from(input.buffer), maxBuffer: 64 * 1024 * 1024 },
  );
  if (ffmpeg.status !== 0) throw new Error(`ffmpeg failed: ${ffmpeg.stderr}`);
  const out = new Float32Array(new Uint8Array(ffmpeg.stdout).buffer);
  expect(out).toHaveLength(plane * 3);
  return colours.map((_, i) => Float32Array.of(out[2 * plane + i], out[i], out[plane + i]));
}

const toByte = (v: number) => Math.min(255, Math.max(0, Math.round(v * 255)));
// ffmpeg computes in 32-bit floats and we in doubles: only a value within a
// hair of k + 0.5 may round the other way.
const nearHalf = (v: number) => Math.abs(((v * 255) % 1) - 0.5) < 1e-3;

describe('applyLut3D equals ffmpeg lut3d with trilinear interpolation', () => {
  it('the table sizes below take both ways through applyLut3D', () => {
    expect(PRECOMPUTED_RED_MAX_SIZE).toBeGreaterThanOrEqual(33);
    expect(PRECOMPUTED_RED_MAX_SIZE).toBeLessThan(49);
  });

  it.each(EXACTNESS_TABLES)('%s', (name, text) => {
    const lut = parseCubeLut(text);
    const cubePath = join(dir, `${name.replace(/\W+/g, '_')}.cube`);
    writeFileSync(cubePath, text);
    const colours = testColours(lut.size);
    const reference = ffmpegLut(cubePath, colours);
    const ours = applyLut3D(new Uint8ClampedArray(colours.flatMap(([r, g, b]) => [r, g, b, 255])), lut);

    const mismatches: string[] = [];
    colours.forEach((colour, i) => {
      for (let c = 0; c < 3; c++) {
        const expected = toByte(reference[i][c]);
        const got = ours[i * 4 + c];
        if (got === expected) continue;
        if (Math.abs(got - expected) === 1 && nearHalf(reference[i][c])) continue;
        mismatches.push(`${colour} channel ${c}: ours ${got}, ffmpeg ${reference[i][c] * 255}`);
      }
    });
    expect(mismatches.slice(0, 10)).toEqual([]);
  });
});
