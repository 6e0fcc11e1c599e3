import { describe, expect, it } from 'vitest';
import { openPacedStream, STREAM_READ_INTERVAL_MS, type PacedStreamDeps } from './pacedEventStream';

/**
 * A server on a fake clock: `send` puts text on the connection at the current time, `end`
 * closes it. The page's reads and waits run on the same clock, advanced by `advance`.
 */
function fakeServer(status = 200) {
  let clock = 0;
  const queued: Uint8Array[] = [];
  let waitingRead: ((result: ReadableStreamReadResult<Uint8Array>) => void) | null = null;
  let ended = false;
  let broken = false;
  let failRead: ((error: Error) => void) | null = null;
  const timers: { at: number; done: () => void }[] = [];
  const reads: number[] = [];
  const encoder = new TextEncoder();
  const settle = async () => {
    for (let n = 0; n < 20; n++) await Promise.resolve();
  };
  const answerRead = () => {
    if (!waitingRead) return;
    const answer = waitingRead;
    if (broken) {
      waitingRead = null;
      failRead?.(new TypeError('network error'));
      return;
    }
    if (queued.length > 0) {
      waitingRead = null;
      const bytes = queued.splice(0).reduce((all, piece) => new Uint8Array([...all, ...piece]), new Uint8Array());
      answer({ value: bytes, done: false });
    } else if (ended) {
      waitingRead = null;
      answer({ value: undefined, done: true });
    }
  };
  let aborted: AbortSignal | undefined;
  const deps: PacedStreamDeps = {
    now: () => clock,
    wait: (ms) => new Promise((done) => timers.push({ at: clock + ms, done })),
    fetch: async (_url, init) => {
      aborted = init.signal ?? undefined;
      const body = {
        getReader: () => ({
          read: () =>
            new Promise<ReadableStreamReadResult<Uint8Array>>((resolve, reject) => {
              reads.push(clock);
              init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
              waitingRead = resolve;
              failRead = reject;
              answerRead();
            }),
        }),
      };
      return { ok: status === 200, status, body } as unknown as Response;
    },
  };
  return {
    deps,
    reads,
    get aborted() {
      return aborted?.aborted ?? false;
    },
    async send(text: string) {
      queued.push(encoder.encode(text));
      answerRead();
      await settle();
    },
    async end() {
      ended = true;
      answerRead();
      await settle();
    },
    async break() {
      broken = true;
      answerRead();
      await settle();
    },
    async advance(ms: number) {
      const until = clock + ms;
      for (;;) {
        timers.sort((a, b) => a.at - b.at);
        const next = timers[0];
        if (!next || next.at > until) break;
        timers.shift();
        clock = next.at;
        next.done();
        await settle();
      }
      clock = until;
      await settle();
    },
    settle,
  };
}

function open(server: ReturnType<typeof fakeServer>) {
  const seen = { opened: 0, errors: 0, messages: [] as string[] };
  const source = openPacedStream('http://localhost:8000/api/events', server.deps);
  source.onopen = () => seen.opened++;
  source.onerror = () => seen.errors++;
  source.onmessage = (event) => seen.messages.push(String(event.data));
  return { source, seen };
}

describe('the page reads its own event stream', () => {
  it('hands on each message of a calm stream as it comes', async () => {
    const server = fakeServer();
    const { seen } = open(server);
    await server.settle();
    expect(seen.opened).toBe(1);
    for (let n = 0; n < 3; n++) {
      await server.advance(1000);
      await server.send(`data: ${n}\n\n`);
      expect(seen.messages).toEqual(Array.from({ length: n + 1 }, (_, k) => String(k)));
    }
  });

  it('takes a busy stream in few reads, none sooner than the interval after the last', async () => {
    const server = fakeServer();
    const { seen } = open(server);
    await server.settle();
    // A message every millisecond for one second.
    for (let n = 0; n < 1000; n++) {
      await server.send(`data: ${n}\n\n`);
      await server.advance(1);
    }
    await server.advance(STREAM_READ_INTERVAL_MS);
    expect(seen.messages.map(Number)).toEqual(Array.from({ length: 1000 }, (_, n) => n));
    const gaps = server.reads.slice(1).map((at, n) => at - server.reads[n]);
    expect(server.reads.length).toBeLessThanOrEqual(1000 / STREAM_READ_INTERVAL_MS + 3);
    // The first reads after the open wait for data; after that the stream is busy.
    expect(gaps.slice(2).every((gap) => gap >= STREAM_READ_INTERVAL_MS)).toBe(true);
  });

  it.each([
    ['the server ends the stream', (server: ReturnType<typeof fakeServer>) => server.end()],
    ['the connection breaks', (server: ReturnType<typeof fakeServer>) => server.break()],
  ])('reports one error when %s, and reads no more', async (_, act) => {
    const server = fakeServer();
    const { seen } = open(server);
    await server.settle();
    await server.send('data: a\n\n');
    await act(server);
    await server.advance(10 * STREAM_READ_INTERVAL_MS);
    const reads = server.reads.length;
    await server.send('data: b\n\n');
    await server.advance(10 * STREAM_READ_INTERVAL_MS);
    expect(seen).toEqual({ opened: 1, errors: 1, messages: ['a'] });
    expect(server.reads).toHaveLength(reads);
    expect(server.aborted).toBe(true);
  });

  it('a refused connection is an error without an open', async () => {
    const server = fakeServer(503);
    const { seen } = open(server);
    await server.settle();
    expect(seen).toEqual({ opened: 0, errors: 1, messages: [] });
  });

  it('after close no message and no error come, and the request is cut', async () => {
    const server = fakeServer();
    const { source, seen } = open(server);
    await server.settle();
    source.close();
    await server.send('data: late\n\n');
    await server.end();
    expect(seen).toEqual({ opened: 1, errors: 0, messages: [] });
    expect(server.aborted).toBe(true);
  });

  it('only messages of the default type reach onmessage', async () => {
    const server = fakeServer();
    const { seen } = open(server);
    await server.settle();
    await server.send('event: other\ndata: x\n\ndata: y\n\n');
    expect(seen.messages).toEqual(['y']);
  });
});
