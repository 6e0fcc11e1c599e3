import { describe, expect, it } from 'vitest';
import { progressInputs, shouldFlash } from './progress';

describe('progress handed to the bar', () => {
  it.each([
    ['no progress', { mode: 'image' }, null],
    ['only elapsed time', { mode: 'image', progress: { elapsed: 3 } }, null],
    ['step without total', { mode: 'image', progress: { step: 3 } }, null],
    ['steps', { mode: 'image', progress: { step: 3, total_steps: 8 } }, { step: 3, total: 8, phase: undefined, isVideo: false }],
    [
      'step 0 is a step, not a missing one',
      { mode: 'image', progress: { step: 0, total_steps: 8, frame: 5, total: 9 } },
      { step: 0, total: 8, phase: undefined, isVideo: false },
    ],
    [
      'frames without step',
      { mode: 'velunt', progress: { frame: 12, total: 48 } },
      { step: 12, total: 48, phase: undefined, isVideo: false },
    ],
    [
      'phase alone',
      { mode: 'video', progress: { phase: 'video_loading' } },
      { step: undefined, total: undefined, phase: 'video_loading', isVideo: true },
    ],
    [
      'contextual edit uses the video form',
      { mode: 'lofte_edit', progress: { phase: 'lofte_edit_progress', step: 2, total_steps: 9 } },
      { step: 2, total: 9, phase: 'lofte_edit_progress', isVideo: true },
    ],
    [
      'a complete video stopped in its last phase shows complete',
      { mode: 'video', status: 'complete', progress: { phase: 'video_encoding', step: 0, total_steps: 1 } },
      { step: undefined, total: undefined, phase: undefined, isVideo: true, complete: true },
    ],
    [
      'a complete image job shows complete',
      { mode: 'image', status: 'complete', progress: { step: 7, total_steps: 8 } },
      { step: undefined, total: undefined, phase: undefined, isVideo: false, complete: true },
    ],
    [
      'a failed video keeps the phase it stopped in',
      { mode: 'video', status: 'failed', progress: { phase: 'video_decode' } },
      { step: undefined, total: undefined, phase: 'video_decode', isVideo: true },
    ],
  ])('%s', (_name, item, expected) => {
    expect(progressInputs(item as never)).toEqual(expected);
  });
});

describe('flash rule', () => {
  it.each([
    [null, 'complete', false],
    ['video_generating', 'complete', true],
    ['image_generating', 'image_done', true],
    ['image_done', 'complete', true],
    ['complete', 'complete', false],
    ['video_generating', 'failed', false],
    ['pending', 'image_generating', false],
  ])('%s then %s flashes: %s', (last, next, flashes) => {
    expect(shouldFlash(last, next)).toBe(flashes);
  });
});
