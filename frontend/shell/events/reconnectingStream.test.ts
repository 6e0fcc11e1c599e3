import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { startReconnectingStream, type EventSourceLike } from './reconnectingStream';

class FakeSource implements EventSourceLike {
  onopen: ((event: Event) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  closed = false;
  constructor(
    readonly url: string,
    readonly openedAt: number,
  ) {}
  close() {
    this.closed = true;
  }
  open() {
    this.onopen?.(new Event('open'));
  }
  fail() {
    this.onerror?.(new Event('error'));
  }
  message(data: string) {
    this.onmessage?.(new MessageEvent('message', { data }));
  }
}

let sources: FakeSource[];
let hooks: { onMessage: Mock<(data: string) => void>; onLost: Mock<() => void>; onRecovered: Mock<() => void> };

beforeEach(() => {
  vi.useFakeTimers();
  sources = [];
  hooks = { onMessage: vi.fn<(data: string) => void>(), onLost: vi.fn<() => void>(), onRecovered: vi.fn<() => void>() };
});
afterEach(() => vi.useRealTimers());

const start = () =>
  startReconnectingStream({
    url: 'http://localhost:8000/api/events',
    open: (url) => {
      const source = new FakeSource(url, Date.now());
      sources.push(source);
      return source;
    },
    ...hooks,
  });

const last = () => sources[sources.length - 1];

describe('reconnecting event stream', () => {
  it('a server down at start: one loss, attempts after 1, 2, 4, 8, 16, 30, 30 s', () => {
    const t0 = Date.now();
    start();
    for (let attempt = 0; attempt < 8; attempt++) {
      const count = sources.length;
      last().fail();
      for (let waited = 0; sources.length === count && waited < 60; waited++) vi.advanceTimersByTime(1000);
    }
    expect(sources.map((source) => (source.openedAt - t0) / 1000)).toEqual([0, 1, 3, 7, 15, 31, 61, 91, 121]);
    expect(hooks.onLost).toHaveBeenCalledTimes(1);
    expect(sources.slice(0, -1).every((source) => source.closed)).toBe(true);
  });

  it('a first open is quiet; an open after a loss recovers once and resets the delay', () => {
    start();
    sources[0].open();
    expect(hooks.onRecovered).not.toHaveBeenCalled();
    sources[0].fail();
    vi.advanceTimersByTime(1000);
    sources[1].fail();
    vi.advanceTimersByTime(2000);
    sources[2].open();
    expect(hooks.onRecovered).toHaveBeenCalledTimes(1);
    expect(hooks.onLost).toHaveBeenCalledTimes(1);
    // After a good open the next drop waits 1 s again.
    sources[2].fail();
    vi.advanceTimersByTime(999);
    expect(sources).toHaveLength(3);
    vi.advanceTimersByTime(1);
    expect(sources).toHaveLength(4);
    expect(hooks.onLost).toHaveBeenCalledTimes(2);
  });

  it('passes message data on', () => {
    start();
    sources[0].message('{"type":"app_status"}');
    expect(hooks.onMessage).toHaveBeenCalledWith('{"type":"app_status"}');
  });

  it('stopping closes the connection and cancels a pending reconnect', () => {
    const stream = start();
    sources[0].fail();
    stream.stop();
    vi.advanceTimersByTime(60_000);
    expect(sources).toHaveLength(1);
  });

  it('an error from a connection already replaced does nothing', () => {
    start();
    const first = sources[0];
    first.fail();
    vi.advanceTimersByTime(1000);
    first.fail();
    vi.advanceTimersByTime(60_000);
    expect(sources).toHaveLength(2);
  });
});
