// Builders of .cube text for the tests, and the tables the exactness tests run.
import { parkMillerRandom } from '../random';

export type LatticeFn = (r: number, g: number, b: number) => number[];

/** N³ rows, red fastest, from a function of the lattice point's coordinates in 0..1. */
export function latticeTable(size: number, fn: LatticeFn): number[][] {
  const d = size - 1;
  const rows: number[][] = [];
  for (let b = 0; b < size; b++) for (let g = 0; g < size; g++) for (let r = 0; r < size; r++) rows.push(fn(r / d, g / d, b / d));
  return rows;
}

export function cubeText(rows: number[][], title = 'test'): string {
  const size = Math.round(Math.cbrt(rows.length));
  const body = rows.map((row) => row.map((v) => v.toFixed(6)).join(' '));
  return [`TITLE "${title}"`, `LUT_3D_SIZE ${size}`, ...body, ''].join('\n');
}

/** A graded look with seeded jitter and values beyond 0..1, so wrong indices show. */
export function lookTable(size: number, seed: number): number[][] {
  const rnd = parkMillerRandom(seed);
  return latticeTable(size, (r, g, b) => [
    Math.pow(r, 0.8) * 1.1 - 0.04 + 0.08 * (rnd() - 0.5),
    0.15 + 0.7 * g + 0.1 * Math.sin(6 * b) + 0.06 * (rnd() - 0.5),
    b * b * 0.9 + 0.2 * r * g - 0.05 + 0.08 * (rnd() - 0.5),
  ]);
}

/** The five tables every way of applying a table must get exactly right: name, .cube text. */
export const EXACTNESS_TABLES: [string, string][] = [
  ['size 2, multilinear', cubeText(latticeTable(2, (r, g, b) => [r * g * b, r * g, (r + g + b) / 3]))],
  ['size 17, graded look', cubeText(lookTable(17, 7))],
  ['size 18, every lattice point an 8-bit value', cubeText(lookTable(18, 11))],
  ['size 33, graded look', cubeText(lookTable(33, 3))],
  ['size 49, beyond the precomputed red step', cubeText(lookTable(49, 5))],
];
