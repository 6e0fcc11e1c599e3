import { describe, expect, it } from 'vitest';
import { openPacedStream, type StreamWorkerLike } from './pacedEventStream';
import type { EventSourceLike } from './reconnectingStream';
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

/** The browser's event source, opened by the page itself. */
class FakeSource implements EventSourceLike {
  onopen: ((event: Event) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  closed = false;
  constructor(readonly url: string) {}
  close() {
    this.closed = true;
  }
}

function open(worker: FakeWorker | null = new FakeWorker()) {
  const here: FakeSource[] = [];
  const seen = { opened: 0, errors: 0, messages: [] as string[] };
  const source = openPacedStream(
    'http://localhost:8000/api/events',
    () => worker,
    (url) => {
      const one = new FakeSource(url);
      here.push(one);
      return one;
    },
  );
  source.onopen = () => seen.opened++;
  source.onerror = () => seen.errors++;
  source.onmessage = (event) => seen.messages.push(String(event.data));
  return { worker: worker!, source, seen, here };
}

describe('the event stream held by its worker', () => {
  it('asks the worker for the stream, and tells each message of a run as an event of its own', () => {
    const { worker, seen, here } = open();
    expect(worker.asked).toEqual([{ url: 'http://localhost:8000/api/events' }]);
    worker.reply({ kind: 'opened' });
    worker.reply({ kind: 'messages', data: ['a', 'b', 'c'] });
    expect(seen).toEqual({ opened: 1, errors: 0, messages: ['a', 'b', 'c'] });
    expect(here).toHaveLength(0);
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

  it.each<[string, FakeWorker | null, (worker: FakeWorker) => void]>([
    ['no worker can be started', null, () => undefined],
    ['the worker has no event source', new FakeWorker(), (worker) => worker.reply({ kind: 'unsupported' })],
    ['the worker fails before it answers', new FakeWorker(), (worker) => worker.fail()],
  ])('the page opens the stream itself when %s', (_, worker, befall) => {
    const { seen, here, source } = open(worker);
    if (worker) befall(worker);
    expect(here.map((one) => one.url)).toEqual(['http://localhost:8000/api/events']);
    here[0].onopen?.(new Event('open'));
    here[0].onmessage?.(new MessageEvent('message', { data: 'here' }));
    here[0].onerror?.(new Event('error'));
    expect(seen).toEqual({ opened: 1, errors: 1, messages: ['here'] });
    if (worker) expect(worker.terminated).toBe(true);
    source.close();
    expect(here[0].closed).toBe(true);
  });

  it('a worker that fails after it answered is a failure of the stream', () => {
    const { worker, seen, here } = open();
    worker.reply({ kind: 'opened' });
    worker.fail();
    expect(seen).toEqual({ opened: 1, errors: 1, messages: [] });
    expect(here).toHaveLength(0);
  });
});
