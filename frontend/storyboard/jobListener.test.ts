import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { QueueItem } from '../shell/api/types';
import type { EventSourceLike } from '../shell/events/reconnectingStream';
import { installFakeServer } from '../test/fakeServer';
import { connectStoryboardEvents, disconnectStoryboardEvents, type ListenerDeps } from './jobListener';
import { createStoryboardStore } from './storyboardStore';

class FakeSource implements EventSourceLike {
  onopen: ((e: Event) => void) | null = null;
  onerror: ((e: Event) => void) | null = null;
  onmessage: ((e: MessageEvent) => void) | null = null;
  closed = false;
  close() {
    this.closed = true;
  }
  send(data: unknown) {
    this.onmessage?.(new MessageEvent('message', { data: typeof data === 'string' ? data : JSON.stringify(data) }));
  }
}

const shots = [1, 2, 3, 4].map((n) => ({ shot_number: n, image_prompt: '', recommended_duration: 3 }));
const job = (fields: Partial<QueueItem>): QueueItem => ({
  id: 'j',
  mode: 'image',
  status: 'pending',
  orbek_project_id: 'p1',
  orbek_shot_number: 2,
  ...fields,
});
const updated = (item: QueueItem) => ({ type: 'item_updated', data: item });

let sources: FakeSource[];
let queue: QueueItem[];

function setup() {
  queue = [];
  const store = createStoryboardStore(undefined, { queueItems: () => queue });
  store.setState({ currentProject: { id: 'p1', name: '', concept: '', mode: 'ai' }, shots, currentStage: 'storyboard' });
  const deps: ListenerDeps = {
    open: () => {
      const s = new FakeSource();
      sources.push(s);
      return s;
    },
    apply: (item) => store.getState()._applyShotJob(item),
    rebuild: () => store.getState()._rebuildShotMarks(),
    syncQueue: vi.fn(async () => undefined),
  };
  return { store, deps };
}

beforeEach(() => {
  sources = [];
  installFakeServer({}, { json: { takes: [{ take_id: 't1', image_url: '/x' }] } });
});
afterEach(() => disconnectStoryboardEvents());

describe('storyboard job listener', () => {
  it('opens one connection however often it is asked, and closing twice is harmless', () => {
    const { deps } = setup();
    connectStoryboardEvents(deps);
    connectStoryboardEvents(deps);
    expect(sources).toHaveLength(1);
    disconnectStoryboardEvents();
    disconnectStoryboardEvents();
    expect(sources[0].closed).toBe(true);
  });

  it.each([
    {
      name: 'progress',
      msg: job({ status: 'image_generating', progress: { step: 3, total_steps: 8 } }),
      expect: { generationProgress: { shotNumber: 2, step: 3, totalSteps: 8 }, generatingShots: new Set([2, 3]) },
    },
    {
      name: 'a picture done while shot 3 still runs',
      msg: job({ status: 'image_done', image_url: '/api/outputs/two.png' }),
      expect: { generating: true, generatingShots: new Set([3]) },
    },
    {
      name: 'failed',
      msg: job({ status: 'failed' }),
      expect: { error: 'Shot 2 failed: Unknown error', generatingShots: new Set([3]), videoGeneratingShots: new Set() },
    },
    {
      name: 'cancelled is a failure without a text',
      msg: job({ status: 'cancelled' }),
      expect: { error: null, generatingShots: new Set([3]), videoGeneratingShots: new Set() },
    },
    {
      name: 'another project',
      msg: job({ status: 'failed', orbek_project_id: 'p2' }),
      expect: { error: null, generatingShots: new Set([2, 3]) },
    },
    {
      name: 'an Imagine job',
      msg: job({ status: 'failed', orbek_project_id: null, orbek_shot_number: null }),
      expect: { error: null, generatingShots: new Set([2, 3]) },
    },
    { name: 'a message that is not JSON', msg: '{oops', expect: { error: null, generatingShots: new Set([2, 3]) } },
  ])('$name', ({ msg, expect: want }) => {
    const { store, deps } = setup();
    connectStoryboardEvents(deps);
    store.setState({
      generating: true,
      generatingShots: new Set([2, 3]),
      videoGeneratingShots: new Set([2]),
      videoGenerating: true,
      error: null,
    });
    sources[0].send(typeof msg === 'string' ? msg : updated(msg));
    expect(store.getState()).toMatchObject(want);
  });

  it('a finished video lands on its shot, ends the run and reloads the shot video takes', async () => {
    const { store, deps } = setup();
    connectStoryboardEvents(deps);
    store.setState({
      videoGenerating: true,
      videoGeneratingShots: new Set([2]),
      videoProgress: { shotNumber: 2, phase: 'x', step: 1, totalSteps: 2 },
    });
    sources[0].send(updated(job({ mode: 'video', status: 'complete', video_url: '/api/outputs/two.mp4' })));
    const s = store.getState();
    expect(s.shots[1].video_url).toBe('/api/outputs/two.mp4');
    expect([s.videoGenerating, s.videoProgress]).toEqual([false, null]);
    await vi.waitFor(() => expect(store.getState().shotTakes.get(2)).toHaveLength(1));
  });

  it('rebuilds the marks from the queue on connecting and again after a lost connection', async () => {
    const { store, deps } = setup();
    store.setState({ generating: true, generatingShots: new Set([1, 2, 3]) });
    queue = [
      job({ status: 'image_generating', orbek_shot_number: 3 }),
      job({ id: 'j2', status: 'image_done', orbek_shot_number: 1, image_url: '/a' }),
    ];
    connectStoryboardEvents(deps);
    expect(store.getState().generatingShots).toEqual(new Set([3]));

    vi.useFakeTimers();
    try {
      sources[0].onerror?.(new Event('error'));
      queue = [];
      await vi.advanceTimersByTimeAsync(1000);
      sources[1].onopen?.(new Event('open'));
      await vi.waitFor(() => expect(store.getState().generatingShots).toEqual(new Set()));
      expect(deps.syncQueue).toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });
});
