// Builders of .cube text for the tests.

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
