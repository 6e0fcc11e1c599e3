import { describe, expect, it } from 'vitest';
import { drawnRows, gridHeight, gridMetrics, keptRows, rowSpan } from './gridWindow';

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

describe('kept rows', () => {
  it.each([
    // kept so far, drawn now, rows in the grid, kept after
    ['the first drawing keeps what it draws', null, { first: 0, end: 4 }, 100, { first: 0, end: 4 }],
    ['scrolling on adds the new rows to the run', { first: 0, end: 4 }, { first: 3, end: 8 }, 100, { first: 0, end: 8 }],
    ['scrolling back keeps the rows further down', { first: 0, end: 8 }, { first: 0, end: 4 }, 100, { first: 0, end: 8 }],
    ['a jump keeps one run, rows between included', { first: 50, end: 54 }, { first: 10, end: 14 }, 100, { first: 10, end: 54 }],
    ['a grid that shrank keeps none past its end', { first: 0, end: 40 }, { first: 0, end: 4 }, 10, { first: 0, end: 10 }],
    ['an empty grid keeps nothing', { first: 0, end: 40 }, { first: 0, end: 0 }, 0, { first: 0, end: 0 }],
  ])('%s', (_name, kept, drawn, rows, expected) => {
    expect(keptRows(kept, drawn, rows)).toEqual(expected);
  });
});
