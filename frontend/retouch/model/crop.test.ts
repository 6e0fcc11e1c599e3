// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  clampCropRect,
  cropAspectRatio,
  cropCursor,
  drawCropRect,
  hitCropHandle,
  initialCropRect,
  moveCropRect,
  resizeCropRect,
  startCropRect,
} from './crop';

const box = (x: number, y: number, w: number, h: number) => ({ x, y, w, h });

describe('crop start', () => {
  it.each([
    ['free', null, 1000, 800, box(0, 0, 1000, 800)],
    ['1:1 on a wide picture', '1:1', 1000, 800, box(100, 0, 800, 800)],
    ['16:9 on a landscape picture taller than 16:9', '16:9', 1000, 800, box(0, 119, 1000, 563)],
    ['9:16 on a landscape picture', '9:16', 1000, 800, box(275, 0, 450, 800)],
    ['an unknown key is free', '5:4', 300, 200, box(0, 0, 300, 200)],
  ])('%s', (_name, key, W, H, rect) => {
    expect(initialCropRect(W, H, cropAspectRatio(key))).toEqual(rect);
  });
});

describe('crop clamps', () => {
  it.each([
    ['inside stays', box(10, 10, 100, 50), 1000, 800, box(10, 10, 100, 50)],
    ['past the right edge is pulled in', box(995, 10, 100, 50), 1000, 800, box(980, 10, 20, 50)],
    ['negative corner', box(-30, -5, 40, 40), 1000, 800, box(0, 0, 40, 40)],
    ['too small grows to 20', box(5, 5, 3, 1), 1000, 800, box(5, 5, 20, 20)],
    ['fractions are rounded', box(10.4, 10.6, 50.5, 20.2), 1000, 800, box(10, 11, 51, 20)],
    ['a picture smaller than 20 keeps the crop inside it', box(0, 0, 20, 20), 10, 8, box(0, 0, 10, 8)],
  ])('%s', (_name, rect, W, H, expected) => {
    expect(clampCropRect(rect, W, H)).toEqual(expected);
  });
});

describe('crop handles', () => {
  const r = box(100, 100, 200, 100);
  it.each([
    [{ x: 105, y: 95 }, true, 'tl'],
    [{ x: 300, y: 200 }, false, 'br'],
    [{ x: 200, y: 100 }, true, 't'],
    [{ x: 200, y: 100 }, false, null],
    [{ x: 300, y: 150 }, true, 'r'],
    [{ x: 110, y: 100 }, true, null],
    [{ x: 109.9, y: 100 }, true, 'tl'],
  ])('a press at %j (free %s) takes %s', (p, free, handle) => {
    expect(hitCropHandle(p, r, 10, free)).toBe(handle);
  });

  it('corners win over edges on a rectangle narrower than the tolerance', () => {
    expect(hitCropHandle({ x: 10, y: 10 }, box(10, 10, 8, 8), 10, true)).toBe('tl');
  });

  it.each([
    ['tl', 'nwse-resize'],
    ['bl', 'nesw-resize'],
    ['t', 'ns-resize'],
    ['r', 'ew-resize'],
  ] as const)('cursor over %s is %s', (handle, cursor) => {
    expect(cropCursor(handle, true)).toBe(cursor);
  });
});

describe('crop drags', () => {
  const start = box(100, 100, 200, 200);
  it.each([
    ['br far outside with 16:9 stops at the edge, ratio kept', 'br', box(100, 100, 160, 90), 5000, 5000, 16 / 9, box(100, 100, 900, 506)],
    ['tl past the top-left corner', 'tl', start, -300, -50, null, box(0, 50, 300, 250)],
    ['bl past the left and the bottom', 'bl', start, -300, 2000, null, box(0, 100, 300, 700)],
    ['l past the left edge keeps the right edge', 'l', start, -500, 0, null, box(0, 100, 300, 200)],
    ['t upwards', 't', start, 0, -40, null, box(100, 60, 200, 240)],
    ['br shrunk below 20', 'br', start, -1000, -1000, null, box(100, 100, 20, 20)],
    ['tr with 1:1 follows the width', 'tr', start, 50, 0, 1, box(100, 50, 250, 250)],
  ] as const)('%s', (_name, handle, from, dx, dy, a, expected) => {
    expect(resizeCropRect(handle, from, dx, dy, a, 1000, 800)).toEqual(expected);
  });

  it('moving stays inside the picture', () => {
    expect(moveCropRect(start, 10000, -10000, 1000, 800)).toEqual(box(800, 0, 200, 200));
    expect(moveCropRect(start, 10.6, 0.4, 1000, 800)).toEqual(box(111, 100, 200, 200));
  });

  it('a new rectangle starts at the press at least 20 square and follows the pointer with the ratio', () => {
    expect(startCropRect({ x: 990, y: 10 }, 2, 1000, 800)).toEqual(box(980, 10, 20, 20));
    expect(drawCropRect({ x: 500, y: 400 }, { x: 100, y: 300 }, 2, 1000, 800)).toEqual(box(100, 300, 200, 100));
    expect(drawCropRect({ x: 10, y: 10 }, { x: -50, y: 2000 }, null, 1000, 800)).toEqual(box(0, 10, 20, 790));
  });
});
