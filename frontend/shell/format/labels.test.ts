import { describe, expect, it } from 'vitest';
import { countOf, formatDuration, humanizeKey } from './labels';

describe('formatDuration', () => {
  it.each([
    [125, '2m 5s'],
    [120, '2m'],
    [59, '59s'],
    [60, '1m'],
    [0, '0s'],
    // Rounded to the shown precision, never a float remainder.
    [125.7, '2m 6s'],
    [12.34, '12s'],
    [59.6, '1m'],
    [Number.NaN, '0s'],
  ])('%s s reads %s', (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});

describe('humanizeKey', () => {
  it.each([
    ['video_stage1', 'Video Stage1'],
    ['lofte-edit', 'Lofte Edit'],
    ['quimbel_upscale', 'Quimbel Upscale'],
  ])('%s → %s', (key, text) => expect(humanizeKey(key)).toBe(text));
});

describe('countOf', () => {
  it.each([
    [0, 'item', undefined, '0 items'],
    [1, 'item', undefined, '1 item'],
    [2, 'line', undefined, '2 lines'],
    [1, 'shot', undefined, '1 shot'],
    [3, 'entry', 'entries', '3 entries'],
  ])('%i %s', (n, one, many, text) => {
    expect(countOf(n, one, many)).toBe(text);
  });
});
