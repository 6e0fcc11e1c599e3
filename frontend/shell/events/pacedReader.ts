// An event-stream connection read by the page's own code rather than by the browser's
// event-stream client. That client hands the page every message in a task of its own: a
// thousand progress steps a second are a thousand tasks, each waiting its turn for a core
// that a model shares. Here the text is taken as it comes, and its messages are handed on
// together: at once in a calm stream, at most every STREAM_HAND_INTERVAL_MS in a busy one.
import { createSseParser } from './sseParser';

export const STREAM_HAND_INTERVAL_MS = 100;

export interface PacedReaderDeps {
  fetch: (url: string, init: RequestInit) => Promise<Response>;
  now: () => number;
  /** Runs `callback` after `ms`; the answer cancels it. */
  schedule: (callback: () => void, ms: number) => () => void;
}

/** What the connection tells: open once, runs of messages (default type only), one failure. */
export interface StreamSink {
  opened(): void;
  messages(data: string[]): void;
  /** Refused, broken or ended; the messages that came before are handed on first. */
  failed(): void;
}

export const liveReaderDeps: PacedReaderDeps = {
  fetch: (url, init) => fetch(url, init),
  now: () => performance.now(),
  schedule: (callback, ms) => {
    const timer = setTimeout(callback, ms);
    return () => clearTimeout(timer);
  },
};

/** Reads the stream at `url` into `sink` until it fails or the answer is called. */
export function readPacedStream(url: string, sink: StreamSink, deps: PacedReaderDeps = liveReaderDeps): () => void {
  const aborter = new AbortController();
  let stopped = false;
  let text = '';
  let cancelHand: (() => void) | null = null;
  let lastHanded = -Infinity;
  let batch: string[] = [];
  const push = createSseParser((data, type) => {
    if (type === 'message') batch.push(data);
  });
  const hand = () => {
    cancelHand = null;
    lastHanded = deps.now();
    const taken = text;
    text = '';
    push(taken);
    const run = batch;
    batch = [];
    if (run.length > 0 && !stopped) sink.messages(run);
  };
  const stop = () => {
    stopped = true;
    cancelHand?.();
    cancelHand = null;
    aborter.abort();
  };
  const fail = () => {
    if (stopped) return;
    cancelHand?.();
    if (text) hand();
    if (stopped) return;
    stop();
    sink.failed();
  };

  const run = async () => {
    const response = await deps.fetch(url, { signal: aborter.signal, headers: { Accept: 'text/event-stream' }, cache: 'no-store' });
    if (!response.ok || !response.body) return fail();
    if (stopped) return;
    sink.opened();
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    for (;;) {
      const { value, done } = await reader.read();
      if (stopped) return;
      if (done) return fail();
      text += decoder.decode(value, { stream: true });
      if (cancelHand) continue;
      const wait = lastHanded + STREAM_HAND_INTERVAL_MS - deps.now();
      if (wait <= 0) hand();
      else cancelHand = deps.schedule(hand, wait);
    }
  };
  run().catch(fail);
  return stop;
}
