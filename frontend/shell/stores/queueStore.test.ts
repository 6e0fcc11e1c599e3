import { describe, expect, it, vi } from 'vitest';
import type { OutputRecord, QueueItem, QueueStatus } from '../api/types';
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
  it('init fills every list in one update, once', async () => {
    const api = fakeApi();
    const store = createQueueStore({ api, imageModel: () => 'klein-9b' });
    const updates = vi.fn();
    store.subscribe(updates);
    await store.getState().init();
    await store.getState().init();
    expect(updates).toHaveBeenCalledTimes(1);
    expect(store.getState()).toMatchObject({
      initialized: true,
      items: [{ id: 'q1' }],
      outputs: [{ filename: 'a.png' }],
      styleCategories: ['x'],
      aspectRatios: [{ key: '9:16' }],
      imageModels: [{ key: 'z-image' }],
    });
    expect(api.fetchStyles).toHaveBeenCalledTimes(1);
    expect(api.fetchStyles).toHaveBeenCalledWith('klein-9b');
  });

  it('init asks for the styles of "z-image" when the setting is empty', async () => {
    const api = fakeApi();
    await createQueueStore({ api, imageModel: () => '' }).getState().init();
    expect(api.fetchStyles).toHaveBeenCalledWith('z-image');
  });

  it('a failing request of init sets nothing', async () => {
    const api = fakeApi({ fetchQueue: vi.fn(async () => Promise.reject(new Error('down'))) });
    const store = createQueueStore({ api, imageModel: () => 'z-image' });
    await expect(store.getState().init()).rejects.toThrow('down');
    expect(store.getState()).toMatchObject({ initialized: false, styles: [], outputs: [], items: [] });
  });

  it('updateItem replaces in place and appends unknown ids', () => {
    const store = createQueueStore({ api: fakeApi(), imageModel: () => '' });
    store.setState({ items: [item('a'), item('b'), item('c')] });
    store.getState().updateItem(item('b', 'image_generating'));
    store.getState().updateItem(item('d', 'pending'));
    expect(store.getState().items.map((i) => `${i.id}:${i.status}`)).toEqual([
      'a:pending',
      'b:image_generating',
      'c:pending',
      'd:pending',
    ]);
  });

  it('addItem leaves the list alone for a known id', () => {
    const store = createQueueStore({ api: fakeApi(), imageModel: () => '' });
    store.setState({ items: [item('a')] });
    const before = store.getState().items;
    store.getState().addItem(item('a', 'complete'));
    expect(store.getState().items).toBe(before);
    store.getState().addItem(item('b'));
    store.getState().removeItem('a');
    expect(store.getState().items.map((i) => i.id)).toEqual(['b']);
  });

  it('clearGenerating fails only the running items', () => {
    const statuses: QueueStatus[] = [
      'pending', 'image_loading', 'image_generating', 'image_done', 'video_loading', 'video_generating',
      'audio_loading', 'audio_generating', 'complete', 'failed', 'cancelled',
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
    answers[1]([{ filename: 'new.png', type: 'image' }]);
    answers[0]([{ filename: 'old.png', type: 'image' }]);
    await Promise.all([first, second]);
    expect(store.getState().outputs.map((o) => o.filename)).toEqual(['new.png']);
  });
});
