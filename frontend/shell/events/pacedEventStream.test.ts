import { describe, expect, it } from 'vitest';
import { openPacedStream, type StreamWorkerLike } from './pacedEventStream';
import type { PacedReaderDeps } from './pacedReader';
import type { StreamReply, StreamRequest } from './streamMessages';

class FakeWorker implements StreamWorkerLike {
  onmessage: ((event: MessageEvent<StreamReply>) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  asked: StreamRequest[] = [];
  terminated = false;
  postMessage(message: StreamRequest) {
    this.asked.push(message);
  }
  terminate() {
    this.terminated = true;
  }
  reply(data: StreamReply) {
    this.onmessage?.(new MessageEvent('message', { data }));
  }
  fail() {
    this.onerror?.(new Event('error'));
  }
}

/** The page's own reading: one answer with the given text, then the connection stays open. */
const readerHere = (text: string, fetched: string[]): PacedReaderDeps => ({
  now: () => 0,
  schedule: () => () => undefined,
  fetch: async (url) => {
    fetched.push(url);
    let sent = false;
    const read = () =>
      sent ? new Promise<never>(() => undefined) : ((sent = true), Promise.resolve({ value: new TextEncoder().encode(text), done: false }));
    return { ok: true, body: { getReader: () => ({ read }) } } as unknown as Response;
  },
});

function open(worker: FakeWorker | null = new FakeWorker(), fetched: string[] = []) {
  const seen = { opened: 0, errors: 0, messages: [] as string[] };
  const source = openPacedStream('http://localhost:8000/api/events', () => worker, readerHere('data: here\n\n', fetched));
  source.onopen = () => seen.opened++;
  source.onerror = () => seen.errors++;
  source.onmessage = (event) => seen.messages.push(String(event.data));
  return { worker: worker!, source, seen };
}

describe('the event stream read by its worker', () => {
  it('asks the worker for the stream, and tells each message of a run as an event of its own', () => {
    const { worker, seen } = open();
    expect(worker.asked).toEqual([{ url: 'http://localhost:8000/api/events' }]);
    worker.reply({ kind: 'opened' });
    worker.reply({ kind: 'messages', data: ['a', 'b', 'c'] });
    expect(seen).toEqual({ opened: 1, errors: 0, messages: ['a', 'b', 'c'] });
  });

  it('a failure is one error, and the worker is ended with it', () => {
    const { worker, seen } = open();
    worker.reply({ kind: 'opened' });
    worker.reply({ kind: 'failed' });
    worker.reply({ kind: 'messages', data: ['late'] });
    expect(seen).toEqual({ opened: 1, errors: 1, messages: [] });
    expect(worker.terminated).toBe(true);
  });

  it('a message that closes the source stops the rest of its run', () => {
    const { worker, source, seen } = open();
    source.onmessage = (event) => {
      seen.messages.push(String(event.data));
      source.close();
    };
    worker.reply({ kind: 'messages', data: ['a', 'b'] });
    expect(seen.messages).toEqual(['a']);
    expect(worker.terminated).toBe(true);
  });

  it.each<[string, FakeWorker | null]>([
    ['no worker can be started', null],
    ['the worker fails before it answers', new FakeWorker()],
  ])('the page reads the stream itself when %s', async (_, worker) => {
    const fetched: string[] = [];
    const { seen } = open(worker, fetched);
    worker?.fail();
    await expect.poll(() => seen.messages).toEqual(['here']);
    expect(fetched).toEqual(['http://localhost:8000/api/events']);
    expect(seen.errors).toBe(0);
    if (worker) expect(worker.terminated).toBe(true);
  });

  it('a worker that fails after it answered is a failure of the stream', () => {
    const fetched: string[] = [];
    const { worker, seen } = open(new FakeWorker(), fetched);
    worker.reply({ kind: 'opened' });
    worker.fail();
    expect(seen).toEqual({ opened: 1, errors: 1, messages: [] });
    expect(fetched).toEqual([]);
  });
});
