// The page's main event-stream connection, held by a worker of its own that hands the page
// the messages a run at a time (see messageRuns); where no worker can hold it, the page opens
// the browser's event source itself.
import type { EventSourceLike } from './reconnectingStream';
import type { StreamReply, StreamRequest } from './streamMessages';

/** What the stream needs of a worker (a fake one in tests). */
export interface StreamWorkerLike {
  postMessage(message: StreamRequest): void;
  onmessage: ((event: MessageEvent<StreamReply>) => void) | null;
  onerror: ((event: Event) => void) | null;
  terminate(): void;
}

const startStreamWorker = (): StreamWorkerLike | null => {
  if (typeof Worker === 'undefined') return null;
  try {
    return new Worker(new URL('./streamWorker.ts', import.meta.url), { type: 'module' }) as StreamWorkerLike;
  } catch {
    return null;
  }
};

/**
 * Opens the stream at `url`: `onopen` once the server answers, `onmessage` for each message,
 * `onerror` when the connection fails (the caller closes it and reconnects); nothing after
 * `close`. A worker that can't be started, has no event source, or fails before it answers
 * leaves the stream to the page.
 */
export function openPacedStream(
  url: string,
  startWorker: () => StreamWorkerLike | null = startStreamWorker,
  openHere: (url: string) => EventSourceLike = (at) => new EventSource(at),
): EventSourceLike {
  let closed = false;
  const source: EventSourceLike = { onopen: null, onerror: null, onmessage: null, close: () => undefined };
  const readHere = () => {
    const here = openHere(url);
    here.onopen = (event) => source.onopen?.(event);
    here.onmessage = (event) => source.onmessage?.(event);
    here.onerror = (event) => source.onerror?.(event);
    source.close = () => {
      closed = true;
      here.close();
    };
  };
  const worker = startWorker();
  if (!worker) {
    readHere();
    return source;
  }
  let answered = false;
  const end = () => {
    worker.onmessage = worker.onerror = null;
    worker.terminate();
  };
  const fail = () => {
    if (closed) return;
    source.close();
    source.onerror?.(new Event('error'));
  };
  worker.onmessage = ({ data }) => {
    if (data.kind === 'unsupported') {
      end();
      if (!closed) readHere();
      return;
    }
    answered = true;
    if (data.kind === 'opened') source.onopen?.(new Event('open'));
    else if (data.kind === 'failed') fail();
    else
      for (const one of data.data) {
        if (closed) return;
        source.onmessage?.(new MessageEvent('message', { data: one }));
      }
  };
  worker.onerror = () => {
    end();
    if (closed) return;
    if (answered) fail();
    else readHere();
  };
  worker.postMessage({ url });
  source.close = () => {
    closed = true;
    end();
  };
  return source;
}
