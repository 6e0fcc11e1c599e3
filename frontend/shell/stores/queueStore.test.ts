import { describe, expect, it, vi } from 'vitest';
import type { OutputRecord, QueueItem, QueueStatus } from '../api/types';
import { SERVER_ORIGIN } from '../api/config';
import { createQueueStore, type QueueClient } from './queueStore';

const item = (id: string, status: QueueStatus = 'pending', extra: Partial<QueueItem> = {}): QueueItem => ({
  id,
  mode: 'image',
  status,
  ...extra,
});

function fakeApi(overrides: Partial<QueueClient> = {}): QueueClient {
  return {
    fetchStyles: vi.fn(async () => ({ styles: [{ key: 'default', name: 'Default', category: 'x' }], categories: ['x'] })),
    fetchAspectRatios: vi.fn(async () => [{ key: '9:16', width: 720, height: 1280 }]),
    fetchQueue: vi.fn(async () => [item('q1')]),
    fetchOutputs: vi.fn(async () => [{ filename: 'a.png', type: 'image' as const }]),
    fetchImageModels: vi.fn(async () => [{ key: 'z-image', name: 'Z' }]),
    ...overrides,
  };
}

describe('queue store', () => {
  it('init fills every list, once', async () => {
    const api = fakeApi();
    const store = createQueueStore({ api, imageModel: () => 'z-image' });
    await store.getState().init();
    await store.getState().init();
    expect(store.getState()).toMatchObject({
      initialized: true,
      items: [{ id: 'q1' }],
      outputs: [{ filename: 'a.png' }],
      styleCategories: ['x'],
      aspectRatios: [{ key: '9:16' }],
      imageModels: [{ key: 'z-image' }],
    });
    expect(api.fetchStyles).toHaveBeenCalledTimes(1);
    expect(api.fetchStyles).toHaveBeenCalledWith('z-image');
  });

  it('init asks for the styles of "z-image" when the setting is empty', async () => {
    const api = fakeApi();
    await createQueueStore({ api, imageModel: () => '' })
      .getState()
      .init();
    expect(api.fetchStyles).toHaveBeenCalledWith('z-image');
  });

  const FILLED = {
    styles: [{ key: 'default' }],
    aspectRatios: [{ key: '9:16' }],
    items: [{ id: 'q1' }],
    outputs: [{ filename: 'a.png' }],
    imageModels: [{ key: 'z-image' }],
  };
  it.each([
    ['fetchStyles', 'styles'],
    ['fetchAspectRatios', 'aspectRatios'],
    ['fetchQueue', 'items'],
    ['fetchOutputs', 'outputs'],
    ['fetchImageModels', 'imageModels'],
  ] as const)('a failing %s leaves only its own list empty', async (request, list) => {
    const api = fakeApi({ [request]: vi.fn(async () => Promise.reject(new Error('down'))) });
    const store = createQueueStore({ api, imageModel: () => 'z-image' });
    await expect(store.getState().init()).rejects.toThrow('down');
    expect(store.getState()).toMatchObject({ ...FILLED, [list]: [], initialized: false });
  });

  describe('a stored image model the server does not know', () => {
    const refusingUnknown = (models: { key: string; name: string }[]) =>
      fakeApi({
        fetchImageModels: vi.fn(async () => models),
        fetchStyles: vi.fn(async (model?: string) => {
          if (!models.some((m) => m.key === model)) throw new Error(`Unknown image model: ${model}`);
          return { styles: [{ key: `${model}_style`, name: 'S', category: 'x' }], categories: ['x'] };
        }),
      });

    it.each([
      [
        'falls back to the default',
        [
          { key: 'z-image', name: 'Z' },
          { key: 'klein-9b', name: 'K' },
        ],
        'z-image',
      ],
      ['falls back to the first listed when the default is not listed', [{ key: 'klein-9b', name: 'K' }], 'klein-9b'],
    ])('%s, whose styles then land', async (_name, models, expected) => {
      const api = refusingUnknown(models);
      const setImageModel = vi.fn();
      const store = createQueueStore({ api, imageModel: () => 'retired-model', setImageModel });
      await store.getState().init();
      expect(setImageModel).toHaveBeenCalledWith(expected);
      expect(api.fetchStyles).toHaveBeenLastCalledWith(expected);
      expect(store.getState()).toMatchObject({ styles: [{ key: `${expected}_style` }], initialized: true, items: [{ id: 'q1' }] });
    });

    it('a known model whose styles fail is kept, and the failure stands', async () => {
      const api = fakeApi({ fetchStyles: vi.fn(async () => Promise.reject(new Error('Request failed (500)'))) });
      const setImageModel = vi.fn();
      const store = createQueueStore({ api, imageModel: () => 'z-image', setImageModel });
      await expect(store.getState().init()).rejects.toThrow('500');
      expect(setImageModel).not.toHaveBeenCalled();
      expect(api.fetchStyles).toHaveBeenCalledTimes(1);
    });

    it('without a models list the stored model stays', async () => {
      const api = fakeApi({ fetchImageModels: vi.fn(async () => []) });
      const setImageModel = vi.fn();
      await createQueueStore({ api, imageModel: () => 'retired-model', setImageModel })
        .getState()
        .init();
      expect(setImageModel).not.toHaveBeenCalled();
    });
  });

  it('updateItem replaces in place and appends unknown ids', () => {
    const store = createQueueStore({ api: fakeApi(), imageModel: () => '' });
    store.setState({ items: [item('a'), item('b'), item('c')] });
    store.getState().updateItem(item('b', 'image_generating'));
    store.getState().updateItem(item('d', 'pending'));
    expect(store.getState().items.map((i) => `${i.id}:${i.status}`)).toEqual(['a:pending', 'b:image_generating', 'c:pending', 'd:pending']);
  });

  it('addItem leaves the list alone for a known id or an answer that is no job', () => {
    const store = createQueueStore({ api: fakeApi(), imageModel: () => '' });
    store.setState({ items: [item('a')] });
    const before = store.getState().items;
    store.getState().addItem(item('a', 'complete'));
    expect(store.getState().items).toBe(before);
    store.getState().addItem({ detail: 'accepted' } as unknown as QueueItem);
    expect(store.getState().items).toBe(before);
    store.getState().addItem(item('b'));
    store.getState().removeItem('a');
    expect(store.getState().items.map((i) => i.id)).toEqual(['b']);
  });

  it('clearGenerating fails only the running items', () => {
    const statuses: QueueStatus[] = [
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
    const store = createQueueStore({ api: fakeApi(), imageModel: () => '' });
    store.setState({ items: statuses.map((status) => item(status, status, { error: null })) });
    store.getState().clearGenerating();
    const after = Object.fromEntries(store.getState().items.map((i) => [i.id, `${i.status}|${i.error ?? ''}`]));
    expect(after).toEqual({
      pending: 'pending|',
      image_loading: 'failed|Server disconnected',
      image_generating: 'failed|Server disconnected',
      image_done: 'image_done|',
      video_loading: 'failed|Server disconnected',
      video_generating: 'failed|Server disconnected',
      audio_loading: 'failed|Server disconnected',
      audio_generating: 'failed|Server disconnected',
      complete: 'complete|',
      failed: 'failed|',
      cancelled: 'cancelled|',
    });
  });

  it('an older refresh answering late does not replace a newer one', async () => {
    const answers: ((value: OutputRecord[]) => void)[] = [];
    const api = fakeApi({ fetchOutputs: vi.fn(() => new Promise<OutputRecord[]>((resolve) => answers.push(resolve))) });
    const store = createQueueStore({ api, imageModel: () => '' });
    const first = store.getState().refreshOutputs();
    const second = store.getState().refreshOutputs();
    // The second waits for the first, so the newer answer can only come after the older one.
    answers[0]([{ filename: 'old.png', type: 'image' }]);
    await vi.waitFor(() => expect(answers).toHaveLength(2));
    answers[1]([{ filename: 'new.png', type: 'image' }]);
    await Promise.all([first, second]);
    expect(store.getState().outputs.map((o) => o.filename)).toEqual(['new.png']);
  });

  it('a burst of output refreshes keeps one request in flight and one queued', async () => {
    const answers: ((value: OutputRecord[]) => void)[] = [];
    const api = fakeApi({ fetchOutputs: vi.fn(() => new Promise<OutputRecord[]>((resolve) => answers.push(resolve))) });
    const store = createQueueStore({ api, imageModel: () => '' });
    const calls = [1, 2, 3, 4].map(() => store.getState().refreshOutputs());
    expect(api.fetchOutputs).toHaveBeenCalledTimes(1);
    answers[0]([{ filename: 'a.png', type: 'image' }]);
    await vi.waitFor(() => expect(answers).toHaveLength(2));
    answers[1]([{ filename: 'b.png', type: 'image' }]);
    await Promise.all(calls);
    expect(api.fetchOutputs).toHaveBeenCalledTimes(2);
    expect(store.getState().outputs.map((o) => o.filename)).toEqual(['b.png']);
    // Quiet again: the next refresh goes out at once.
    void store.getState().refreshOutputs();
    expect(api.fetchOutputs).toHaveBeenCalledTimes(3);
  });

  it('a failed refresh rejects its caller and lets the queued one run', async () => {
    const api = fakeApi({
      fetchOutputs: vi
        .fn<() => Promise<OutputRecord[]>>()
        .mockRejectedValueOnce(new Error('offline'))
        .mockResolvedValueOnce([{ filename: 'late.png', type: 'image' }]),
    });
    const store = createQueueStore({ api, imageModel: () => '' });
    const first = store.getState().refreshOutputs();
    const second = store.getState().refreshOutputs();
    await expect(first).rejects.toThrow('offline');
    await second;
    expect(store.getState().outputs.map((o) => o.filename)).toEqual(['late.png']);
  });

  it('after forgetRequests a late answer is not written, and the next refresh goes out at once', async () => {
    const answers: ((value: OutputRecord[]) => void)[] = [];
    const api = fakeApi({ fetchOutputs: vi.fn(() => new Promise<OutputRecord[]>((resolve) => answers.push(resolve))) });
    const store = createQueueStore({ api, imageModel: () => '' });
    const stale = store.getState().refreshOutputs();
    store.getState().refreshOutputs();
    store.forgetRequests();
    const fresh = store.getState().refreshOutputs();
    expect(api.fetchOutputs).toHaveBeenCalledTimes(2);
    answers[1]([{ filename: 'fresh.png', type: 'image' }]);
    await fresh;
    answers[0]([{ filename: 'stale.png', type: 'image' }]);
    await stale;
    expect(store.getState().outputs.map((o) => o.filename)).toEqual(['fresh.png']);
    expect(api.fetchOutputs).toHaveBeenCalledTimes(2);
  });

  it('updateItems folds a run of updates in order, the last update of an id winning', () => {
    const store = createQueueStore({ api: fakeApi(), imageModel: () => '' });
    store.setState({ items: [item('a'), item('b')] });
    store.getState().updateItems([item('c'), item('a', 'image_loading'), item('c', 'complete'), item('a', 'image_generating')]);
    expect(store.getState().items.map((i) => `${i.id}:${i.status}`)).toEqual(['a:image_generating', 'b:pending', 'c:complete']);
  });

  it('a finished update without its preview keeps the last preview shown; a newer preview replaces it', () => {
    const store = createQueueStore({ api: fakeApi(), imageModel: () => '' });
    const preview = (b64: string) => ({ progress: { step: 3, total_steps: 8, preview_b64: b64 } });
    store.setState({ items: [item('a', 'video_generating', preview('AAA')), item('b', 'image_generating')] });
    store.getState().updateItems([item('a', 'complete', { progress: { total_time: 4 } }), item('b', 'complete')]);
    expect(store.getState().items.map((i) => i.progress?.preview_b64)).toEqual(['AAA', undefined]);
    expect(store.getState().items[0].progress?.total_time).toBe(4);
    store.getState().updateItems([item('a', 'video_generating', preview('BBB'))]);
    expect(store.getState().items[0].progress?.preview_b64).toBe('BBB');
  });

  it('a preview carried in a run survives a later update of the run without one', () => {
    const store = createQueueStore({ api: fakeApi(), imageModel: () => '' });
    store.setState({ items: [item('a', 'image_generating', { progress: { step: 1, total_steps: 8 } })] });
    const step = (n: number, preview?: string) =>
      item('a', 'image_generating', { progress: { step: n, total_steps: 8, preview_b64: preview } });
    store.getState().updateItems([step(2, 'AAA'), step(3), step(4)]);
    expect(store.getState().items[0].progress).toMatchObject({ step: 4, preview_b64: 'AAA' });
  });

  it('updates that change nothing shown keep the item, and the list when no item changed', () => {
    const store = createQueueStore({ api: fakeApi(), imageModel: () => '' });
    const running = (step: number, elapsed: number) =>
      item('a', 'image_generating', { character_ids: ['c1'], progress: { step, total_steps: 8, elapsed } });
    store.setState({ items: [running(2, 0.5), item('b', 'image_generating')] });
    const [a, b] = store.getState().items;
    const listener = vi.fn();
    store.subscribe(listener);

    store.getState().updateItems([running(2, 0.7), item('b', 'image_generating'), running(2, 0.9)]);
    expect(listener).not.toHaveBeenCalled();
    expect(store.getState().items[0]).toBe(a);

    store.getState().updateItems([running(3, 1.1)]);
    expect(store.getState().items[0].progress?.step).toBe(3);
    expect(store.getState().items[1]).toBe(b);
  });

  it('a queue answer enters with its file addresses resolved', () => {
    const store = createQueueStore({ api: fakeApi(), imageModel: () => '' });
    store.getState().addItem(item('a', 'complete', { image_url: '/api/outputs/a.png', video_url: null }));
    expect(store.getState().items[0]).toMatchObject({ image_url: `${SERVER_ORIGIN}/api/outputs/a.png`, video_url: null });
  });
});
