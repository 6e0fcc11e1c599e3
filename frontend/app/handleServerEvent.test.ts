import { beforeAll, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import type { OutputRecord, QueueItem, QueueStatus } from '../shell/api/types';
import { memoryStorage } from '../test/fakeStorage';
import { createQueueStore, type QueueClient } from '../shell/stores/queueStore';
import { createUiStore } from '../shell/stores/uiStore';
import { GOOD_ITEM, MALFORMED_EVENTS } from '../test/malformedEvents';
import {
  applyItemUpdates,
  createItemBatcher,
  handleServerMessage,
  onStreamRecovered,
  type EventDeps,
} from '../shell/events/handleServerEvent';
import { composeStudio } from './compose';

beforeAll(composeStudio);

const item = (id: string, status: QueueStatus, extra: Partial<QueueItem> = {}): QueueItem => ({ id, mode: 'image', status, ...extra });

let api: QueueClient;
let queue: ReturnType<typeof createQueueStore>;
let ui: ReturnType<typeof createUiStore>;
let deps: EventDeps & { toast: Mock<EventDeps['toast']>; updateCharacterRef: Mock<EventDeps['updateCharacterRef']> };

beforeEach(() => beforeEachReset());

function beforeEachReset() {
  api = {
    fetchStyles: vi.fn(),
    fetchAspectRatios: vi.fn(),
    fetchImageModels: vi.fn(),
    fetchQueue: vi.fn(async () => [item('server', 'image_generating')]),
    fetchOutputs: vi.fn(async () => []),
  } as unknown as QueueClient;
  queue = createQueueStore({ api, imageModel: () => '' });
  ui = createUiStore({ local: () => memoryStorage(), session: () => memoryStorage() });
  deps = {
    queue: queue.getState,
    ui: ui.getState,
    toast: vi.fn<EventDeps['toast']>(),
    updateCharacterRef: vi.fn<EventDeps['updateCharacterRef']>(),
  };
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
}

const send = (type: string, data?: unknown) => handleServerMessage(JSON.stringify({ type, data }), deps);

const output = (filename: string, prompt?: string): OutputRecord => ({ filename, type: 'image', mode: 'image', ...(prompt && { prompt }) });

/** The stream's batcher with its flush in the test's hands. */
function batched() {
  let next: (() => void) | null = null;
  const batcher = createItemBatcher(deps, (flush) => {
    next = flush;
    return () => (next = null);
  });
  const streamDeps = { ...deps, enqueueItem: batcher.enqueue, enqueueOutputsChanged: batcher.enqueueOutputsChanged };
  return { streamDeps, flush: () => next?.() };
}

describe('item_updated: the canvas rule', () => {
  it.each<[string, { canvas?: QueueItem; selected?: string }, QueueItem, string | null]>([
    ['running job, nothing shown', {}, item('x', 'image_generating'), 'x'],
    ['running job while an output is selected', { selected: 'a.png' }, item('x', 'image_loading'), null],
    ['canvas shows an image_done item', { canvas: item('c', 'image_done') }, item('x', 'video_loading'), 'c'],
    ['canvas shows a cancelled item', { canvas: item('c', 'cancelled') }, item('x', 'video_loading'), 'c'],
    ['canvas shows a pending item', { canvas: item('c', 'pending') }, item('x', 'audio_generating'), 'x'],
    ['canvas shows a complete item', { canvas: item('c', 'complete') }, item('x', 'image_generating'), 'x'],
    ['pending job does not take a free canvas', {}, item('x', 'pending'), null],
  ])('%s', (_name, { canvas, selected }, update, expected) => {
    if (canvas) {
      queue.setState({ items: [canvas] });
      ui.getState().setCanvasItem(canvas.id);
    }
    if (selected) ui.getState().selectOutput(selected);
    send('item_updated', update);
    expect(ui.getState().canvasItemId).toBe(expected);
  });

  it('a canvas id that is no longer listed does not keep the canvas', () => {
    ui.getState().setCanvasItem('gone');
    send('item_updated', item('x', 'image_generating'));
    expect(ui.getState().canvasItemId).toBe('x');
  });

  it('the item on the canvas keeps it through completion, replacing a selection', () => {
    queue.setState({ items: [item('x', 'image_generating')] });
    ui.getState().setCanvasItem('x');
    send('item_updated', item('x', 'complete'));
    expect(ui.getState().canvasItemId).toBe('x');
  });

  it('appends an item not yet listed', () => {
    queue.setState({ items: [item('a', 'complete')] });
    send('item_updated', item('b', 'pending'));
    expect(queue.getState().items.map((i) => i.id)).toEqual(['a', 'b']);
  });
});

describe('item_updated: outcomes', () => {
  it.each(['complete', 'image_done'] as const)('%s reloads the outputs and toasts success', (status) => {
    send('item_updated', item('x', status, { mode: 'video' }));
    expect(api.fetchOutputs).toHaveBeenCalledTimes(1);
    expect(deps.toast).toHaveBeenCalledWith('Video generation complete', 'success');
  });

  it('a failure toasts the friendly wording', () => {
    send('item_updated', item('x', 'failed', { error: 'CUDA error: out of memory' }));
    expect(deps.toast).toHaveBeenCalledWith(
      'Out of GPU memory — try a smaller resolution or close other apps: CUDA error: out of memory',
      'error',
    );
    expect(ui.getState().vramAlert).toBeNull();
  });

  it('a failure without a text toasts the fallback', () => {
    send('item_updated', item('x', 'failed', { error: null }));
    expect(deps.toast).toHaveBeenCalledWith('Technical error — review logs: Generation failed', 'error');
  });

  it('a vram guard failure opens the alert and shows no toast', () => {
    send('item_updated', item('x', 'failed', { error: 'Blocked by VRAM GUARD: 0.4 GB free' }));
    expect(ui.getState().vramAlert).toBe('Blocked by VRAM GUARD: 0.4 GB free');
    expect(deps.toast).not.toHaveBeenCalled();
  });
});

describe('other events', () => {
  it('app_status sets ready only for true', () => {
    send('app_status', { ready: false });
    expect(ui.getState().appReady).toBe(false);
    send('app_status', { ready: true });
    expect(ui.getState().appReady).toBe(true);
  });

  it('log lines, downloads, outputs and character references reach their places', () => {
    send('log_line', { level: 'warning', message: 'slow disk' });
    send('model_download_progress', { name: 'LTX', key: 'ltx', percent: 50 });
    send('model_download_progress', { name: 'Flux', key: 'flux', percent: 25 });
    expect(ui.getState().modelDownloadPercents).toEqual({ ltx: 50, flux: 25 });
    send('model_download_complete', { name: 'LTX', key: 'ltx' });
    expect(ui.getState().modelDownloadPercents).toEqual({ flux: 25 });
    expect(ui.getState().modelDownloadEnded).toEqual({ key: 'ltx', seq: 1 });
    send('model_download_failed', { name: 'Flux' });
    send('output_ready', {});
    send('character_ref_added', { character_id: 'c1', ref: { type: 'front', url: '/api/outputs/f.png' } });
    expect(ui.getState().consoleLogs).toEqual([{ level: 'warning', message: 'slow disk' }]);
    expect(ui.getState()).toMatchObject({ modelDownloadsCompleted: 1, modelDownloadsFailed: 1 });
    expect(deps.toast.mock.calls).toEqual([
      ['Downloaded: LTX', 'success'],
      ['Download failed: Flux', 'error'],
    ]);
    expect(api.fetchOutputs).toHaveBeenCalledTimes(1);
    expect(deps.updateCharacterRef).toHaveBeenCalledWith('c1', { type: 'front', url: '/api/outputs/f.png' });
  });
});

describe('malformed messages', () => {
  function snapshot() {
    const { items, outputs, styles, aspectRatios, imageModels } = queue.getState();
    const { consoleLogs, appReady, vramAlert, canvasItemId, modelDownloadsCompleted, modelDownloadsFailed } = ui.getState();
    return {
      items,
      outputs,
      styles,
      aspectRatios,
      imageModels,
      consoleLogs,
      appReady,
      vramAlert,
      canvasItemId,
      modelDownloadsCompleted,
      modelDownloadsFailed,
    };
  }

  it.each(MALFORMED_EVENTS)('%s is dropped and leaves every store as it was', (_name, text) => {
    queue.setState({ items: [GOOD_ITEM] });
    ui.getState().addConsoleLine({ level: 'info', message: 'ready' });
    const before = snapshot();
    expect(() => handleServerMessage(text, deps)).not.toThrow();
    expect(snapshot()).toEqual(before);
    expect(deps.toast).not.toHaveBeenCalled();
    expect(deps.updateCharacterRef).not.toHaveBeenCalled();
    expect(api.fetchOutputs).not.toHaveBeenCalled();
  });

  it('in a batch, malformed items are dropped as it is applied and the others taken in order', () => {
    const { streamDeps, flush } = batched();
    queue.setState({ items: [GOOD_ITEM] });
    const step = (n: number) => JSON.stringify({ type: 'item_updated', data: { ...GOOD_ITEM, progress: { step: n, total_steps: 4 } } });
    for (const text of [step(2), ...MALFORMED_EVENTS.map(([, text]) => text), step(3)]) handleServerMessage(text, streamDeps);
    expect(queue.getState().items).toEqual([GOOD_ITEM]);
    flush();
    expect(queue.getState().items).toEqual([{ ...GOOD_ITEM, progress: { step: 3, total_steps: 4 } }]);
    expect(deps.toast).not.toHaveBeenCalled();
  });

  it('null for an unset item field is taken, as the server sends it', () => {
    send('item_updated', {
      ...item('a', 'complete'),
      progress: null,
      error: null,
      prompt: null,
      seed: null,
      image_url: null,
      orbek_shot_number: null,
    });
    expect(queue.getState().items.map((i) => i.id)).toEqual(['a']);
  });

  it('a handler that throws drops only that message', () => {
    deps.updateCharacterRef.mockImplementationOnce(() => {
      throw new Error('library not ready');
    });
    const ref = { type: 'front', url: '/api/outputs/f.png' };
    expect(() => send('character_ref_added', { character_id: 'c1', ref })).not.toThrow();
    send('log_line', { level: 'info', message: 'after' });
    expect(ui.getState().consoleLogs).toEqual([{ level: 'info', message: 'after' }]);
  });
});

describe('recovery', () => {
  it('marks running jobs failed, then takes the server list, and says so', async () => {
    queue.setState({ items: [item('server', 'image_generating'), item('done', 'complete')] });
    onStreamRecovered(deps);
    expect(queue.getState().items.map((i) => i.status)).toEqual(['failed', 'complete']);
    await vi.waitFor(() => expect(queue.getState().items).toEqual([item('server', 'image_generating')]));
    expect(deps.toast).toHaveBeenCalledWith('Reconnected', 'success');
  });
});

describe('batched item updates', () => {
  const burst: QueueItem[] = [
    item('a', 'image_loading'),
    item('a', 'image_generating', { progress: { step: 1, total_steps: 4 } }),
    item('b', 'pending'),
    item('a', 'complete'),
    item('b', 'video_generating', { mode: 'video' }),
    item('c', 'failed', { error: 'HTTP 429' }),
    item('b', 'complete', { mode: 'video' }),
  ];

  function outcome(run: () => void) {
    run();
    return {
      items: queue.getState().items,
      canvas: ui.getState().canvasItemId,
      toasts: deps.toast.mock.calls.map((call) => call.join(' ')),
    };
  }

  it('applying a burst at once ends where applying it event by event ends', () => {
    const oneByOne = outcome(() => burst.forEach((update) => send('item_updated', update)));
    beforeEachReset();
    const batched = outcome(() => applyItemUpdates(burst, deps));
    expect(batched).toEqual(oneByOne);
    expect(batched.canvas).toBe('b');
    expect(batched.toasts).toEqual([
      'Image generation complete success',
      'Too many requests — wait a moment: HTTP 429 error',
      'Video generation complete success',
    ]);
  });

  it('writes the queue once per batch, and reloads the outputs once', () => {
    const writes = vi.fn();
    queue.subscribe(writes);
    applyItemUpdates(burst, deps);
    expect(writes).toHaveBeenCalledTimes(1);
    expect(api.fetchOutputs).toHaveBeenCalledTimes(1);
  });

  it('a finished job whose file was announced reads no list; the record goes first', () => {
    queue.setState({ outputs: [output('old.png')] });
    const { streamDeps, flush } = batched();
    // The server announces the file just before the job's last status.
    handleServerMessage(JSON.stringify({ type: 'output_ready', data: output('a.png', 'a cat') }), streamDeps);
    handleServerMessage(
      JSON.stringify({ type: 'item_updated', data: item('a', 'complete', { image_url: '/api/outputs/a.png' }) }),
      streamDeps,
    );
    flush();
    expect(api.fetchOutputs).not.toHaveBeenCalled();
    expect(queue.getState().outputs.map((o) => [o.filename, o.prompt])).toEqual([
      ['a.png', 'a cat'],
      ['old.png', undefined],
    ]);
    // A job naming a file announced in an earlier batch reads nothing either.
    handleServerMessage(
      JSON.stringify({ type: 'item_updated', data: item('b', 'image_done', { image_url: '/api/outputs/a.png' }) }),
      streamDeps,
    );
    flush();
    expect(api.fetchOutputs).not.toHaveBeenCalled();
  });

  it.each<[string, [string, unknown][]]>([
    ['an announcement without its record', [['output_ready', {}]]],
    ['a finished job whose file was never announced', [['item_updated', item('a', 'complete', { image_url: '/api/outputs/x.png' })]]],
    ['a finished job naming no file of ours', [['item_updated', item('a', 'complete', { video_url: 'http://elsewhere/v.mp4' })]]],
    [
      'both in one batch, with an announced file beside them',
      [
        ['output_ready', output('a.png')],
        ['output_ready', { filename: 'b.png' }],
        ['item_updated', item('a', 'complete', { image_url: '/api/outputs/x.png' })],
      ],
    ],
  ])('%s reads the whole list, once', async (_name, messages) => {
    const { streamDeps, flush } = batched();
    for (const [type, data] of messages) handleServerMessage(JSON.stringify({ type, data }), streamDeps);
    expect(api.fetchOutputs).not.toHaveBeenCalled();
    flush();
    await vi.waitFor(() => expect(api.fetchOutputs).toHaveBeenCalledTimes(1));
  });

  it('a list asked for before an announcement keeps the announced output', async () => {
    let answer: (outputs: OutputRecord[]) => void = () => undefined;
    (api.fetchOutputs as Mock).mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const refresh = queue.getState().refreshOutputs();
    send('output_ready', output('new.png'));
    answer([output('old.png')]);
    await refresh;
    expect(queue.getState().outputs.map((o) => o.filename)).toEqual(['new.png', 'old.png']);
    // A later list holds it in its own place and takes nothing from before it was asked.
    (api.fetchOutputs as Mock).mockResolvedValue([output('old.png')]);
    await queue.getState().refreshOutputs();
    expect(queue.getState().outputs.map((o) => o.filename)).toEqual(['old.png']);
  });

  it('an item enters with its file addresses resolved, once', () => {
    send('item_updated', item('a', 'complete', { image_url: '/api/outputs/a.png', video_url: 'http://elsewhere/v.mp4', audio_url: null }));
    expect(queue.getState().items[0]).toMatchObject({
      image_url: 'http://localhost:8000/api/outputs/a.png',
      video_url: 'http://elsewhere/v.mp4',
      audio_url: null,
    });
  });

  it('the batcher waits for its flush and keeps arrival order', () => {
    let flush: (() => void) | null = null;
    const batcher = createItemBatcher(deps, (next) => {
      flush = next;
      return () => (flush = null);
    });
    const streamDeps = { ...deps, enqueueItem: batcher.enqueue };
    handleServerMessage(JSON.stringify({ type: 'item_updated', data: item('a', 'pending') }), streamDeps);
    handleServerMessage(JSON.stringify({ type: 'item_updated', data: item('a', 'image_generating') }), streamDeps);
    expect(queue.getState().items).toEqual([]);
    flush!();
    expect(queue.getState().items).toEqual([item('a', 'image_generating')]);
    expect(ui.getState().canvasItemId).toBe('a');
    batcher.enqueue(item('b', 'pending'));
    batcher.dispose();
    expect(queue.getState().items).toHaveLength(1);
  });
});

describe('batch timing', () => {
  it('a first update goes out on the next frame, a stream of them at most every 250 ms', () => {
    let clock = 1000;
    const delays: number[] = [];
    let flush: (() => void) | null = null;
    const batcher = createItemBatcher(
      deps,
      (next, delay) => {
        delays.push(delay);
        flush = next;
        return () => (flush = null);
      },
      () => clock,
    );
    batcher.enqueue(item('a', 'image_generating'));
    batcher.enqueue(item('a', 'image_generating'));
    flush!();
    clock += 30;
    batcher.enqueue(item('a', 'image_generating'));
    flush!();
    clock += 500;
    batcher.enqueue(item('a', 'image_generating'));
    expect(delays).toEqual([0, 220, 0]);
  });

  it.each([
    [10, 240],
    [100, 300],
    [400, 600],
  ])('a run shown %i ms after it started: the stream waits %i ms more before the next', (took, wait) => {
    let clock = 1000;
    const delays: number[] = [];
    let flush: (() => void) | null = null;
    const frames: (() => void)[] = [];
    const batcher = createItemBatcher(
      deps,
      (next, delay) => {
        delays.push(delay);
        flush = next;
        return () => (flush = null);
      },
      () => clock,
      (callback) => frames.push(callback),
    );
    batcher.enqueue(item('a', 'image_generating'));
    flush!();
    clock += took;
    frames.forEach((frame) => frame());
    batcher.enqueue(item('a', 'image_generating', { progress: { step: 2 } }));
    expect(delays).toEqual([0, wait]);
  });

  it.each<[string, (batcher: ReturnType<typeof createItemBatcher>) => void]>([
    ['a job that ends', (batcher) => batcher.enqueue(item('a', 'complete'))],
    ['a job that fails', (batcher) => batcher.enqueue(item('a', 'failed'))],
    ['a new output', (batcher) => batcher.enqueueOutputsChanged(output('a.png'))],
  ])("%s doesn't wait for the stream's turn: the next frame takes it and what came before", (_name, urgent) => {
    const clock = 1000;
    const scheduled: { delay: number; cancelled: boolean; run: () => void }[] = [];
    const batcher = createItemBatcher(
      deps,
      (run, delay) => {
        const entry = { delay, cancelled: false, run };
        scheduled.push(entry);
        return () => (entry.cancelled = true);
      },
      () => clock,
    );
    batcher.enqueue(item('a', 'image_generating'));
    scheduled[0].run();
    batcher.enqueue(item('a', 'image_generating', { progress: { step: 2 } }));
    urgent(batcher);
    // One more update in the same frame waits with it, and asks for nothing more.
    batcher.enqueue(item('b', 'pending'));
    expect(scheduled.map(({ delay, cancelled }) => [delay, cancelled])).toEqual([
      [0, true],
      [250, true],
      [0, false],
    ]);
    scheduled[2].run();
    expect(queue.getState().items.map((i) => i.id)).toEqual(['a', 'b']);
  });
});
