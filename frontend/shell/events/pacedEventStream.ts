// The page's main event-stream connection as an event source, read by a worker of its own
// (in the page itself where there are no workers).
import { liveReaderDeps, readPacedStream, type PacedReaderDeps, type StreamSink } from './pacedReader';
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
 * `onerror` once when the connection fails, is refused or ends (the caller reconnects);
 * nothing after `close`. A worker that can't be started, or fails before it answers, leaves the
 * reading to the page.
 */
export function openPacedStream(
  url: string,
  startWorker: () => StreamWorkerLike | null = startStreamWorker,
  readerDeps: PacedReaderDeps = liveReaderDeps,
): EventSourceLike {
  let closed = false;
  const source: EventSourceLike = { onopen: null, onerror: null, onmessage: null, close: () => undefined };
  const sink: StreamSink = {
    opened: () => {
      if (!closed) source.onopen?.(new Event('open'));
    },
    messages: (data) => {
      for (const one of data) {
        if (closed) return;
        source.onmessage?.(new MessageEvent('message', { data: one }));
      }
    },
    failed: () => {
      if (closed) return;
      source.close();
      source.onerror?.(new Event('error'));
    },
  };
  const readHere = () => {
    const stop = readPacedStream(url, sink, readerDeps);
    source.close = () => {
      closed = true;
      stop();
    };
  };
  const worker = startWorker();
  if (!worker) {
    readHere();
    return source;
  }
  let answered = false;
  worker.onmessage = ({ data }) => {
    answered = true;
    if (data.kind === 'opened') sink.opened();
    else if (data.kind === 'messages') sink.messages(data.data);
    else sink.failed();
  };
  worker.onerror = () => {
    worker.onmessage = worker.onerror = null;
    worker.terminate();
    if (closed) return;
    if (answered) sink.failed();
    else readHere();
  };
  worker.postMessage({ url });
  source.close = () => {
    closed = true;
    worker.onmessage = worker.onerror = null;
    worker.terminate();
  };
  return source;
}
