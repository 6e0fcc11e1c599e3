import { describe, expect, it } from 'vitest';
import { formatDuration, humanizeKey } from './labels';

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
