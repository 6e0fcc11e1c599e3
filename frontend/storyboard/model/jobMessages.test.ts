import { describe, expect, it } from 'vitest';
import type { QueueItem } from '../../shell/api/types';
import { applyShotJob, marksFromQueue, parseShotJobMessage, type ShotJobItem, type ShotJobState } from './jobMessages';

const shot = (n: number) => ({ shot_number: n, image_prompt: `shot ${n}`, recommended_duration: 3 });

const state = (over: Partial<ShotJobState> = {}): ShotJobState => ({
  shots: [shot(1), shot(2), shot(3), shot(4)],
  generating: true,
  generatingShots: new Set([1, 2]),
  generationProgress: { shotNumber: 2, step: 4, totalSteps: 8 },
  videoGenerating: true,
  videoGeneratingShots: new Set([3]),
  videoProgress: { shotNumber: 3, phase: 'video_stage1', step: 1, totalSteps: 5 },
  ...over,
});

const job = (n: number, fields: Partial<ShotJobItem>): ShotJobItem => ({
  id: `j${n}`,
  mode: 'image',
  status: 'pending',
  orbek_project_id: 'p1',
  orbek_shot_number: n,
  ...fields,
});

/** Applies each update to the state the previous one left, as the store does. */
function run(start: ShotJobState, items: ShotJobItem[], projectId: string | null = 'p1') {
  let s: ShotJobState & { error?: string } = start;
  const reloads: unknown[] = [];
  for (const item of items) {
    const out = applyShotJob(s, item, projectId);
    if (!out) continue;
    s = { ...s, ...out.patch };
    if (out.reloadTakes) reloads.push(out.reloadTakes);
  }
  return { s, reloads };
}

describe('shot job updates', () => {
  it('image results combine across shots: the run ends with the last one', () => {
    const img2 = job(2, { status: 'image_done', image_url: '/api/outputs/s2.png' });
    const { s: after2 } = run(state(), [img2]);
    expect(after2.shots[1].image_url).toBe('/api/outputs/s2.png');
    expect([...after2.generatingShots]).toEqual([1]);
    expect(after2.generating).toBe(true);
    expect(after2.generationProgress).toEqual({ shotNumber: 2, step: 4, totalSteps: 8 });

    const { s, reloads } = run(state(), [img2, job(1, { status: 'image_done', image_url: '/api/outputs/s1.png' })]);
    expect(s.generating).toBe(false);
    expect(s.generationProgress).toBeNull();
    expect(reloads).toEqual([
      { kind: 'image', shotNumber: 2 },
      { kind: 'image', shotNumber: 1 },
    ]);
    // The video run of shot 3 is not touched by image results.
    expect([...s.videoGeneratingShots]).toEqual([3]);
  });

  it('a video result ends the run and reloads the video takes', () => {
    const { s, reloads } = run(state(), [job(3, { mode: 'video', status: 'complete', video_url: '/api/outputs/s3.mp4' })]);
    expect(s.shots[2].video_url).toBe('/api/outputs/s3.mp4');
    expect(s.shots[2].image_url).toBeUndefined();
    expect(s.videoGenerating).toBe(false);
    expect(s.videoProgress).toBeNull();
    expect(reloads).toEqual([{ kind: 'video', shotNumber: 3 }]);
  });

  it.each<[string, ShotJobItem, Partial<ShotJobState> & { error?: string }]>([
    [
      'image progress',
      job(1, { status: 'image_generating', progress: { step: 2, total_steps: 8 } }),
      { generationProgress: { shotNumber: 1, step: 2, totalSteps: 8 } },
    ],
    [
      'image progress without figures',
      job(1, { status: 'image_generating', progress: {} }),
      { generationProgress: { shotNumber: 1, step: 0, totalSteps: 1 } },
    ],
    [
      'video progress takes its phase',
      job(3, { status: 'video_generating', progress: { phase: 'video_stage2', step: 3, total_steps: 9 } }),
      { videoProgress: { shotNumber: 3, phase: 'video_stage2', step: 3, totalSteps: 9 } },
    ],
    [
      'video progress without a phase names the status',
      job(3, { status: 'video_loading', progress: { step: 1 } }),
      { videoProgress: { shotNumber: 3, phase: 'video_loading', step: 1, totalSteps: 1 } },
    ],
    [
      'a failure unmarks both kinds and says why',
      job(2, { status: 'failed', error: 'CUDA out of memory' }),
      { generatingShots: new Set([1]), generating: true, error: 'Shot 2 failed: CUDA out of memory' },
    ],
    ['a failure without a reason', job(4, { status: 'failed' }), { error: 'Shot 4 failed: Unknown error' }],
    [
      'the last video failing clears its flag',
      job(3, { status: 'failed', error: 'x' }),
      {
        videoGeneratingShots: new Set(),
        videoGenerating: false,
        videoProgress: { shotNumber: 3, phase: 'video_stage1', step: 1, totalSteps: 5 },
      },
    ],
    ['shot number 0 counts', job(0, { status: 'failed', error: 'x' }), { error: 'Shot 0 failed: x' }],
  ])('%s', (_name, item, expected) => {
    expect(run(state(), [item]).s).toMatchObject(expected);
  });

  it('a cancelled job unmarks its shot like a failure, without an error text', () => {
    const { s } = run(state(), [job(1, { status: 'cancelled' }), job(2, { status: 'cancelled' }), job(3, { status: 'cancelled' })]);
    expect(s).toMatchObject({ generating: false, videoGenerating: false });
    expect(s.generatingShots.size + s.videoGeneratingShots.size).toBe(0);
    expect(s.error).toBeUndefined();
  });

  it.each<[string, ShotJobItem, string | null]>([
    ['another project', job(1, { status: 'image_done', image_url: '/a.png' }), 'p2'],
    ['no project open', job(1, { status: 'failed' }), null],
    ['a finished picture without its address', job(1, { status: 'image_done' }), 'p1'],
    ['a finished video without its address', job(3, { status: 'complete' }), 'p1'],
    ['a running image without progress', job(1, { status: 'image_generating' }), 'p1'],
    ['a queued job', job(1, { status: 'pending' }), 'p1'],
    ['a model loading', job(1, { status: 'image_loading', progress: { step: 1 } }), 'p1'],
  ])('%s changes nothing', (_name, item, projectId) => {
    expect(applyShotJob(state(), item, projectId)).toBeNull();
  });

  it('leaves the sets it was given as they were', () => {
    const start = state();
    run(start, [job(1, { status: 'failed' }), job(3, { status: 'complete', video_url: '/v.mp4' })]);
    expect([...start.generatingShots]).toEqual([1, 2]);
    expect([...start.videoGeneratingShots]).toEqual([3]);
  });
});

describe('event-stream messages', () => {
  const item = job(2, { status: 'image_done', image_url: '/a.png' });
  it.each<[string, string, boolean]>([
    ['a shot job', JSON.stringify({ type: 'item_updated', data: item }), true],
    ['not JSON', '{type: item_updated', false],
    ['JSON null', 'null', false],
    ['another type', JSON.stringify({ type: 'output_ready', data: item }), false],
    ['an Imagine job', JSON.stringify({ type: 'item_updated', data: { id: 'j', mode: 'image', status: 'complete' } }), false],
    ['an empty project id', JSON.stringify({ type: 'item_updated', data: { ...item, orbek_project_id: '' } }), false],
    ['a shot number as text', JSON.stringify({ type: 'item_updated', data: { ...item, orbek_shot_number: '2' } }), false],
    ['no data', JSON.stringify({ type: 'item_updated' }), false],
  ])('%s', (_name, data, taken) => {
    expect(parseShotJobMessage(data)).toEqual(taken ? item : null);
  });
});

describe('marks rebuilt from the queue', () => {
  const q = (n: number, fields: Partial<QueueItem>, project = 'p1'): QueueItem => ({
    id: `q${n}${fields.status}`,
    mode: 'image',
    status: 'pending',
    orbek_project_id: project,
    orbek_shot_number: n,
    ...fields,
  });

  it('takes the waiting and running jobs of the project only', () => {
    const marks = marksFromQueue(
      [
        q(1, { status: 'image_generating', progress: { step: 3, total_steps: 8 } }),
        q(2, { status: 'pending' }),
        q(3, { status: 'image_done', image_url: '/a.png' }),
        q(4, { status: 'failed' }),
        q(5, { status: 'cancelled' }),
        q(6, { mode: 'video', status: 'pending' }),
        q(7, { mode: 'video', status: 'video_generating', progress: { phase: 'video_stage1', step: 2, total_steps: 4 } }),
        q(8, { mode: 'video', status: 'complete', video_url: '/v.mp4' }),
        q(9, { status: 'image_loading' }, 'p2'),
        { id: 'imagine', mode: 'image', status: 'image_generating' },
      ],
      'p1',
    );
    expect(marks).toEqual({
      generating: true,
      generatingShots: new Set([1, 2]),
      generationProgress: { shotNumber: 1, step: 3, totalSteps: 8 },
      videoGenerating: true,
      videoGeneratingShots: new Set([6, 7]),
      videoProgress: { shotNumber: 7, phase: 'video_stage1', step: 2, totalSteps: 4 },
    });
  });

  it('clears every mark when nothing of the project runs', () => {
    expect(marksFromQueue([q(1, { status: 'complete' }), q(2, { status: 'image_generating' }, 'p2')], 'p1')).toEqual({
      generating: false,
      generatingShots: new Set(),
      generationProgress: null,
      videoGenerating: false,
      videoGeneratingShots: new Set(),
      videoProgress: null,
    });
  });
});
