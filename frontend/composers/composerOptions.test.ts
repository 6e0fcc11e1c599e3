import { describe, expect, it } from 'vitest';
import { parseSeed, queuedCount, queuedCountLabel, ratioBox, ratioIndex, imageAspectRatios } from './composerOptions';

describe('parseSeed sends only whole numbers >= 0', () => {
  it.each([
    ['42', 42],
    [' 7 ', 7],
    ['0', 0],
    ['', undefined],
    ['   ', undefined],
    ['-5', undefined],
    ['3.7', undefined],
    ['1e3', undefined],
    ['42abc', undefined],
    ['99999999999999999999', undefined],
  ])('%j -> %j', (text, expected) => {
    expect(parseSeed(text)).toBe(expected);
  });
});

describe('queued count', () => {
  it('counts items of any mode that are not finished', () => {
    const statuses = ['pending', 'image_generating', 'complete', 'image_done', 'failed', 'cancelled', 'video_loading'];
    expect(queuedCount(statuses.map((status) => ({ status })))).toBe(3);
  });
  it.each([
    [1, '1'],
    [5, '5'],
    [6, '5+'],
  ])('%d -> %s', (n, label) => expect(queuedCountLabel(n)).toBe(label));
});

describe('ratio preview and slider position', () => {
  it.each([
    ['16:9', 56, 32],
    ['9:16', 32, 56],
    ['1:1', 56, 56],
    ['21:9', 56, 24],
    ['2:3', 37, 56],
    ['junk', 56, 56],
  ])('%s -> %dx%d', (key, width, height) => expect(ratioBox(key)).toEqual({ width, height }));

  it('an unknown key sits at the fallback position', () => {
    expect(ratioIndex(imageAspectRatios, '3:2', 4)).toBe(6);
    expect(ratioIndex(imageAspectRatios, '5:4', 4)).toBe(4);
  });
});
