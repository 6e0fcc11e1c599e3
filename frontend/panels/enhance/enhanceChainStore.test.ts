import { describe, expect, it, vi } from 'vitest';
import { create } from 'zustand';
import type { QueueItem } from '../../shell/api/types';
import { createEnhanceChainStore } from './enhanceChainStore';
import { DEFAULT_VIDEO_SETTINGS, type ChainStep, type VideoSettings } from './model/chain';

/**
 * A queue that the test drives as the event stream would. Each queued job is listed as
 * "pending"; `onSubmit` may change the queue before the POST answer arrives.
 */
function fakeStudio(onSubmit: (id: string, queue: ReturnType<typeof makeQueue>) => void = () => undefined) {
  const queue = makeQueue();
  const sent: [string, unknown][] = [];
  const toasts: string[] = [];
  const setCompare = vi.fn();
  let n = 0;
  const chain = createEnhanceChainStore({
    queue,
    async submit(step: ChainStep, source) {
      const id = `job${++n}`;
      sent.push([step.endpoint, { ...step.body, source_video_id: source }]);
      queue.put({ id, status: 'pending' });
      onSubmit(id, queue);
      return { id };
    },
    setCompare,
    clearCompare: vi.fn(),
    toast: (message) => toasts.push(message),
  });
  const settle = () => new Promise((r) => setTimeout(r, 0));
  return { queue, chain, sent, toasts, setCompare, settle };
}

function makeQueue() {
  const store = create<{ items: QueueItem[] }>()(() => ({ items: [] }));
  return Object.assign(store, {
    put(item: Partial<QueueItem> & { id: string }) {
      const next = { mode: 'quimbel', status: 'pending', ...item } as QueueItem;
      const items = store.getState().items;
      store.setState({ items: items.some((i) => i.id === item.id) ? items.map((i) => (i.id === item.id ? next : i)) : [...items, next] });
    },
    drop(id: string) {
      store.setState({ items: store.getState().items.filter((i) => i.id !== id) });
    },
  });
}

const THREE: VideoSettings = { ...DEFAULT_VIDEO_SETTINGS, resolution: '4K', frameRate: '60' };
const done = (id: string, file: string) => ({ id, status: 'complete' as const, video_url: `/api/outputs/${file}` });

describe('video chain', () => {
  it('runs three jobs, each on the previous output, and shows the comparison when the last ends', async () => {
    const s = fakeStudio();
    const run = s.chain.getState().start(THREE, 'clip.mp4');
    await s.settle();
    s.queue.put({ id: 'other', status: 'video_generating', progress: { step: 3 } });
    s.queue.put({ id: 'job1', status: 'video_generating' });
    await s.settle();
    expect(s.sent).toHaveLength(1);
    s.queue.put(done('job1', 'enh.mp4'));
    await s.settle();
    s.queue.put(done('job2', 'up.mp4'));
    await run;
    expect(s.sent).toEqual([
      ['/queue/video-enhance', { strength: 5, source_video_id: 'clip.mp4' }],
      ['/queue/video-upscale', { preset: 'precise', target_height: 2160, source_video_id: 'enh.mp4' }],
      ['/queue/video-interp', { target_fps: 60, source_video_id: 'up.mp4' }],
    ]);
    expect(s.chain.getState()).toMatchObject({ running: false, lastJobId: 'job3' });
    expect(s.setCompare).not.toHaveBeenCalled();
    s.queue.put(done('job3', 'final.mp4'));
    await s.settle();
    expect(s.setCompare).toHaveBeenCalledWith({
      sourceUrl: expect.stringMatching(/\/outputs\/clip\.mp4$/),
      resultUrl: expect.stringMatching(/\/outputs\/final\.mp4$/),
    });
    expect(s.chain.getState().lastJobId).toBeNull();
  });

  it('sees jobs that completed before their wait began', async () => {
    // The events outrun the POST answers: each job is complete when its id comes back.
    const s = fakeStudio((id, queue) => queue.put(done(id, `${id}.mp4`)));
    await s.chain.getState().start(THREE, 'clip.mp4');
    await s.settle();
    expect(s.sent.map(([, body]) => (body as { source_video_id: string }).source_video_id)).toEqual(['clip.mp4', 'job1.mp4', 'job2.mp4']);
    expect(s.setCompare).toHaveBeenCalledWith(expect.objectContaining({ resultUrl: expect.stringMatching(/job3\.mp4$/) }));
  });

  it('waits through a reconnect that marks its job "Server disconnected"', async () => {
    const s = fakeStudio();
    const run = s.chain.getState().start({ ...DEFAULT_VIDEO_SETTINGS, frameRate: '30' }, 'clip.mp4');
    await s.settle();
    s.queue.put({ id: 'job1', status: 'video_generating' });
    s.queue.put({ id: 'job1', status: 'failed', error: 'Server disconnected' });
    await s.settle();
    expect(s.toasts).not.toContain('Creative upscale failed');
    s.queue.put(done('job1', 'enh.mp4'));
    await run;
    expect(s.sent.map(([endpoint]) => endpoint)).toEqual(['/queue/video-enhance', '/queue/video-interp']);
  });

  it.each<[string, (q: ReturnType<typeof makeQueue>) => void]>([
    ['fails', (q) => q.put({ id: 'job1', status: 'failed', error: 'CUDA out of memory' })],
    ['is cancelled', (q) => q.put({ id: 'job1', status: 'cancelled' })],
    ['leaves the queue', (q) => q.drop('job1')],
    ['completes without a video', (q) => q.put({ id: 'job1', status: 'complete' })],
  ])('stops when a middle job %s', async (_name, end) => {
    const s = fakeStudio();
    const run = s.chain.getState().start(THREE, 'clip.mp4');
    await s.settle();
    end(s.queue);
    await run;
    expect(s.toasts).toEqual(['Creative upscale queued', 'Creative upscale failed']);
    expect(s.sent).toHaveLength(1);
    expect(s.chain.getState()).toMatchObject({ running: false, lastJobId: null });
  });

  it('words a refused request for the queue and clears the running flag', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const queue = makeQueue();
    const toasts: string[] = [];
    const chain = createEnhanceChainStore({
      queue,
      submit: () => Promise.reject(new Error('Request failed (500)')),
      setCompare: vi.fn(),
      clearCompare: vi.fn(),
      toast: (m) => toasts.push(m),
    });
    await chain.getState().start(DEFAULT_VIDEO_SETTINGS, 'clip.mp4');
    expect(toasts).toHaveLength(1);
    expect(chain.getState().running).toBe(false);
  });

  it('starts no second chain while one runs', async () => {
    const s = fakeStudio();
    void s.chain.getState().start(THREE, 'clip.mp4');
    await s.chain.getState().start(THREE, 'other.mp4');
    expect(s.sent).toHaveLength(1);
  });

  it('shows no late comparison for a source that was replaced', async () => {
    const s = fakeStudio();
    await s.chain.getState().start(DEFAULT_VIDEO_SETTINGS, 'clip.mp4');
    s.chain.getState().forgetComparison();
    s.queue.put(done('job1', 'enh.mp4'));
    await s.settle();
    expect(s.setCompare).not.toHaveBeenCalled();
  });
});
