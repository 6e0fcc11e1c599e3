import { describe, expect, it } from 'vitest';
import { drawnRows, gridHeight, gridMetrics, rowSpan } from './gridWindow';

describe('grid columns', () => {
  it.each([
    // width, columns, tile
    [1000, 6, 160],
    [1007, 6, 161.1667],
    [159, 1, 159],
    [0, 1, 0],
    [336, 2, 164],
  ])('%d px holds %d columns of %d px', (width, columns, tile) => {
    const m = gridMetrics(width, 160, 8);
    expect(m.columns).toBe(columns);
    expect(m.tile).toBeCloseTo(tile, 3);
    expect(m.rowHeight).toBeCloseTo(tile + 8, 3);
  });

  it('the rows stack without a gap after the last', () => {
    const m = gridMetrics(1000, 160, 8);
    expect(gridHeight(3, m)).toBe(3 * 160 + 2 * 8);
    expect(gridHeight(0, m)).toBe(0);
  });
});

describe('drawn rows', () => {
  it.each([
    // offset, viewport, rows in the grid, first, end
    ['the top of a long grid', 0, 400, 100, 0, 4],
    ['a row cut at both edges', 100, 168, 100, 0, 3],
    ['the middle', 168 * 50, 400, 100, 50, 54],
    ['the end: nothing past the last row', 168 * 98, 400, 100, 98, 100],
    ['a grid shorter than the viewport', 0, 2000, 3, 0, 3],
    ['the grid still below the viewport top', -300, 400, 100, 0, 2],
    ['an empty grid', 0, 400, 0, 0, 0],
    ['scrolled past a grid that shrank', 168 * 50, 400, 10, 10, 10],
  ])('%s', (_name, offset, viewport, rows, first, end) => {
    expect(drawnRows(rowSpan(offset, viewport, 168), rows)).toEqual({ first, end });
  });

  it('stays the same size however many rows there are', () => {
    const sizes = [100, 1000, 100_000].map((rows) => {
      const { first, end } = drawnRows(rowSpan(168 * 40, 900, 168), rows);
      return end - first;
    });
    expect(new Set(sizes).size).toBe(1);
  });
});
