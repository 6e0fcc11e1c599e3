import { describe, expect, it } from 'vitest';
import type { QueueItem } from '../api/types';
import { cardPercent, phaseLabel, statusBarPercent, stepPercent, videoProgressPercent } from './jobProgress';
import { isActiveItem, isStoppable, queueStatusText } from './jobVocabulary';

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

describe('stop rule', () => {
  it('offers Stop for the seven waiting and running statuses only', () => {
    const all = [
      'pending',
      'image_loading',
      'image_generating',
      'image_done',
      'video_loading',
      'video_generating',
      'audio_loading',
      'audio_generating',
      'complete',
      'failed',
      'cancelled',
    ];
    expect(all.filter(isStoppable)).toEqual([
      'pending',
      'image_loading',
      'image_generating',
      'video_loading',
      'video_generating',
      'audio_loading',
      'audio_generating',
    ]);
  });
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

describe('active jobs', () => {
  it.each([
    { status: 'image_done', orbek_project_id: null, active: true },
    { status: 'image_done', orbek_project_id: 'p1', active: false },
    { status: 'image_generating', orbek_project_id: 'p1', active: true },
    { status: 'pending', orbek_project_id: 'p1', active: true },
    { status: 'complete', orbek_project_id: null, active: false },
  ] as const)('$status of project "$orbek_project_id" active: $active', ({ active, ...item }) => {
    // A storyboard shot picture is finished at "image_done"; elsewhere it is a video's midpoint.
    expect(isActiveItem(item)).toBe(active);
  });
});
