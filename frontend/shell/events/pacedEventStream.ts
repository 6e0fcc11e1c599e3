// The page's event-stream connection, read by the page itself rather than by the browser's
// event-stream client. That client hands the page every message as a task of its own: a
// thousand progress steps a second are a thousand tasks, each waiting its turn for a core
// that a model shares. Read here, whatever came since the last read is taken in one task;
// while the stream is busy it is read at most every STREAM_READ_INTERVAL_MS, a calm stream's
// message is handed on as soon as it comes.
import type { EventSourceLike } from './reconnectingStream';
import { createSseParser } from './sseParser';

export const STREAM_READ_INTERVAL_MS = 100;

export interface PacedStreamDeps {
  fetch: (url: string, init: RequestInit) => Promise<Response>;
  now: () => number;
  wait: (ms: number) => Promise<void>;
}

const liveDeps: PacedStreamDeps = {
  fetch: (url, init) => fetch(url, init),
  now: () => performance.now(),
  wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

/**
 * Opens the stream at `url` as an event source: `onopen` once the server answers, `onmessage`
 * for each message of the default type, `onerror` once when the connection fails, is refused
 * or ends (the caller reconnects); nothing more after `close`.
 */
export function openPacedStream(url: string, deps: PacedStreamDeps = liveDeps): EventSourceLike {
  const aborter = new AbortController();
  let closed = false;
  const source: EventSourceLike = {
    onopen: null,
    onerror: null,
    onmessage: null,
    close() {
      closed = true;
      aborter.abort();
    },
  };
  const fail = () => {
    if (closed) return;
    closed = true;
    aborter.abort();
    source.onerror?.(new Event('error'));
  };
  const push = createSseParser((data, type) => {
    if (!closed && type === 'message') source.onmessage?.(new MessageEvent('message', { data }));
  });

  const run = async () => {
    const response = await deps.fetch(url, { signal: aborter.signal, headers: { Accept: 'text/event-stream' }, cache: 'no-store' });
    if (!response.ok || !response.body) return fail();
    if (closed) return;
    source.onopen?.(new Event('open'));
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    for (;;) {
      const asked = deps.now();
      const { value, done } = await reader.read();
      if (closed) return;
      if (done) return fail();
      push(decoder.decode(value, { stream: true }));
      // Data that was waiting, or came at once: the stream is busy, let the next come together.
      const took = deps.now() - asked;
      if (took < STREAM_READ_INTERVAL_MS) await deps.wait(STREAM_READ_INTERVAL_MS - took);
      if (closed) return;
    }
  };
  run().catch(fail);
  return source;
}
