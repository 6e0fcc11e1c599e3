import { describe, expect, it } from 'vitest';
import type { QueueItem } from '../api/types';
import { cardPercent, formatDuration, humanizeKey, statusBarPercent } from './labels';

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

const job = (mode: string, progress: QueueItem['progress']): QueueItem => ({ id: 'j', mode, status: 'video_generating', progress });

describe('progress percent', () => {
  it.each([
    ['video in band at half', job('video', { phase: 'video_stage2', step: 5, total_steps: 10 }), 72.5],
    ['video past its steps is clamped to the band', job('video', { phase: 'video_stage2', step: 20, total_steps: 10 }), 80],
    ['video without steps sits at the band start', job('video', { phase: 'video_upscale' }), 55],
    ['video with zero total steps', job('video', { phase: 'video_stage1', step: 3, total_steps: 0 }), 8],
    ['video phase missing from the table', job('video', { phase: 'video_mystery', step: 5, total_steps: 10 }), 0],
    ['contextual edit', job('lofte_edit', { phase: 'lofte_edit_progress', step: 1, total_steps: 2 }), 45],
    ['image job', job('image', { step: 3, total_steps: 4 }), 75],
    ['image job without progress', job('image', undefined), 0],
  ])('card: %s', (_name, item, percent) => {
    expect(cardPercent(item)).toBeCloseTo(percent);
  });

  it('the status bar ignores phase bands', () => {
    expect(statusBarPercent(job('video', { phase: 'video_stage2', step: 5, total_steps: 10 }))).toBe(50);
    expect(statusBarPercent(job('video', { step: 5, total_steps: 0 }))).toBe(0);
  });
});
