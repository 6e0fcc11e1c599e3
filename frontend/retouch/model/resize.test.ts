// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { checkResize, lockedHeight, lockedWidth, presetSize } from './resize';

describe('resize dialog', () => {
  const current = { width: 1024, height: 768 };

  it('with the lock a width of 512 gives a height of 384, and back', () => {
    expect(lockedHeight(512, current)).toBe(384);
    expect(lockedWidth(384, current)).toBe(512);
    expect(lockedHeight(333, current)).toBe(250);
    expect(lockedHeight(10, { width: 0, height: 5 })).toBeNull();
  });

  it.each([
    [0.5, { width: 512, height: 384 }],
    [2, { width: 2048, height: 1536 }],
    [0.75, { width: 768, height: 576 }],
  ])('%d of the current size is %j', (factor, size) => {
    expect(presetSize(factor, current)).toEqual(size);
  });
});

describe('resize limits', () => {
  it.each([
    [0, 100, { kind: 'ignore' }],
    [100, -1, { kind: 'ignore' }],
    [NaN, 100, { kind: 'ignore' }],
    [2048, 1536, { kind: 'resize', width: 2048, height: 1536 }],
    [16384, 6103, { kind: 'resize', width: 16384, height: 6103 }],
    [0.4, 10, { kind: 'resize', width: 1, height: 10 }],
    [16385, 10, { kind: 'refuse', message: 'Width and height can be at most 16,384 pixels' }],
    [10, 20000, { kind: 'refuse', message: 'Width and height can be at most 16,384 pixels' }],
    [16384, 6104, { kind: 'refuse', message: 'The picture can have at most 100 megapixels' }],
    [10000, 10001, { kind: 'refuse', message: 'The picture can have at most 100 megapixels' }],
  ])('%d × %d: %j', (w, h, check) => {
    expect(checkResize(w, h)).toEqual(check);
  });
});
