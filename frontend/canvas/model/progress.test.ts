import { describe, expect, it } from 'vitest';
import {
  phaseLabel, progressInputs, queueStatusText, shouldFlash, stepPercent, videoProgressPercent, isStoppable,
} from './progress';

describe('queue status text', () => {
  it.each([
    ['pending', 'Queued'],
    ['image_done', 'Image complete'],
    ['lofte_edit_progress', 'Contextual editing...'],
    ['audio_loading', 'Starting ACE-Step...'],
    ['cancelled', 'Cancelled'],
    ['velunt_assembling', 'Velunt Assembling'],
    ['some-odd_state', 'Some Odd State'],
    ['constructor', 'Constructor'],
  ])('%s reads %s', (status, text) => {
    expect(queueStatusText(status)).toBe(text);
  });
});

describe('phase labels', () => {
  it.each([
    ['image', false, 'Image'],
    ['velunt_depth', false, 'Edge Maps'],
    ['video_stage1', false, 'Video Stage1'],
    ['video_stage1', true, 'Generating'],
    ['lofte_edit_upscaling', true, 'Upscaling'],
    ['video_unknown', true, 'Video Unknown'],
    ['velunt_depth', true, 'Velunt Depth'],
    [undefined, true, ''],
    ['', false, ''],
  ])('%s (video %s) reads %j', (phase, isVideo, label) => {
    expect(phaseLabel(phase, isVideo)).toBe(label);
  });
});

describe('videoProgressPercent', () => {
  it.each([
    ['video_stage1', 30, 20, 55],
    ['video_stage2', 5, 0, 65],
    ['video_stage2', 5, 10, 72.5],
    ['video_stage2', 0, 10, 65],
    ['video_encoding', 10, 10, 100],
    ['lofte_edit_progress', 35, 50, 59],
    ['video_loading', undefined, undefined, 0],
    ['video_decode', undefined, 4, 88],
    ['video_unknown', 3, 4, 0],
    [undefined, 3, 4, 0],
  ])('%s at %s of %s gives %s', (phase, step, total, expected) => {
    expect(videoProgressPercent(phase, step, total)).toBeCloseTo(expected, 9);
  });
});

describe('step bar', () => {
  it.each([
    [5, 20, 25],
    [0, 10, 0],
    [5, 0, null],
    [undefined, 10, null],
    [3, undefined, null],
  ])('step %s of %s fills %s', (step, total, expected) => {
    expect(stepPercent(step, total)).toBe(expected);
  });
});

describe('progress handed to the bar', () => {
  it.each([
    ['no progress', { mode: 'image' }, null],
    ['only elapsed time', { mode: 'image', progress: { elapsed: 3 } }, null],
    ['step without total', { mode: 'image', progress: { step: 3 } }, null],
    ['steps', { mode: 'image', progress: { step: 3, total_steps: 8 } },
      { step: 3, total: 8, phase: undefined, isVideo: false }],
    ['step 0 is a step, not a missing one', { mode: 'image', progress: { step: 0, total_steps: 8, frame: 5, total: 9 } },
      { step: 0, total: 8, phase: undefined, isVideo: false }],
    ['frames without step', { mode: 'velunt', progress: { frame: 12, total: 48 } },
      { step: 12, total: 48, phase: undefined, isVideo: false }],
    ['phase alone', { mode: 'video', progress: { phase: 'video_loading' } },
      { step: undefined, total: undefined, phase: 'video_loading', isVideo: true }],
    ['contextual edit uses the video form', { mode: 'lofte_edit', progress: { phase: 'lofte_edit_progress', step: 2, total_steps: 9 } },
      { step: 2, total: 9, phase: 'lofte_edit_progress', isVideo: true }],
    ['a complete video stopped in its last phase shows complete', { mode: 'video', status: 'complete', progress: { phase: 'video_encoding', step: 0, total_steps: 1 } },
      { step: undefined, total: undefined, phase: undefined, isVideo: true, complete: true }],
    ['a complete image job shows complete', { mode: 'image', status: 'complete', progress: { step: 7, total_steps: 8 } },
      { step: undefined, total: undefined, phase: undefined, isVideo: false, complete: true }],
    ['a failed video keeps the phase it stopped in', { mode: 'video', status: 'failed', progress: { phase: 'video_decode' } },
      { step: undefined, total: undefined, phase: 'video_decode', isVideo: true }],
  ])('%s', (_name, item, expected) => {
    expect(progressInputs(item as never)).toEqual(expected);
  });
});

describe('stop and flash rules', () => {
  it('offers Stop for the seven waiting and running statuses only', () => {
    const all = ['pending', 'image_loading', 'image_generating', 'image_done', 'video_loading', 'video_generating',
      'audio_loading', 'audio_generating', 'complete', 'failed', 'cancelled'];
    expect(all.filter(isStoppable)).toEqual(['pending', 'image_loading', 'image_generating', 'video_loading',
      'video_generating', 'audio_loading', 'audio_generating']);
  });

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
