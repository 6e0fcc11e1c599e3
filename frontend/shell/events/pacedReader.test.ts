import { describe, expect, it } from 'vitest';
import { readPacedStream, STREAM_HAND_INTERVAL_MS, type PacedReaderDeps } from './pacedReader';

/**
 * A server on a fake clock: each `send` is one piece on the connection (a read takes one
 * piece, as a browser's reads do), `end` closes it, `break` cuts it. The page's timers run
 * on the same clock, advanced by `advance`.
 */
function fakeServer(status = 200) {
  let clock = 0;
  const pieces: Uint8Array[] = [];
  let waiting: { resolve: (result: ReadableStreamReadResult<Uint8Array>) => void; reject: (error: Error) => void } | null = null;
  let ending: 'end' | 'break' | null = null;
  let timers: { at: number; run: () => void }[] = [];
  let signal: AbortSignal | undefined;
  const encoder = new TextEncoder();
  const settle = async () => {
    for (let n = 0; n < 20; n++) await Promise.resolve();
  };
  const answer = () => {
    if (!waiting) return;
    const read = waiting;
    if (pieces.length > 0) {
      waiting = null;
      read.resolve({ value: pieces.shift()!, done: false });
    } else if (ending === 'end') {
      waiting = null;
      read.resolve({ value: undefined, done: true });
    } else if (ending === 'break') {
      waiting = null;
      read.reject(new TypeError('network error'));
    }
  };
  const deps: PacedReaderDeps = {
    now: () => clock,
    schedule: (run, ms) => {
      const timer = { at: clock + ms, run };
      timers.push(timer);
      return () => (timers = timers.filter((t) => t !== timer));
    },
    fetch: async (_url, init) => {
      signal = init.signal ?? undefined;
      const read = () =>
        new Promise<ReadableStreamReadResult<Uint8Array>>((resolve, reject) => {
          signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
          waiting = { resolve, reject };
          answer();
        });
      return { ok: status === 200, status, body: { getReader: () => ({ read }) } } as unknown as Response;
    },
  };
  return {
    deps,
    settle,
    get aborted() {
      return signal?.aborted ?? false;
    },
    get now() {
      return clock;
    },
    async send(text: string) {
      pieces.push(encoder.encode(text));
      for (let n = 0; n < 5 && pieces.length > 0; n++) {
        answer();
        await settle();
      }
    },
    async finish(how: 'end' | 'break') {
      ending = how;
      answer();
      await settle();
    },
    async advance(ms: number) {
      const until = clock + ms;
      for (;;) {
        const next = [...timers].sort((a, b) => a.at - b.at)[0];
        if (!next || next.at > until) break;
        timers = timers.filter((t) => t !== next);
        clock = next.at;
        next.run();
        await settle();
      }
      clock = until;
      await settle();
    },
  };
}

function open(server: ReturnType<typeof fakeServer>) {
  const seen = { opened: 0, errors: 0, messages: [] as string[], handedAt: [] as number[] };
  const stop = readPacedStream(
    'http://localhost:8000/api/events',
    {
      opened: () => seen.opened++,
      messages: (data) => {
        seen.messages.push(...data);
        seen.handedAt.push(...data.map(() => server.now));
      },
      failed: () => seen.errors++,
    },
    server.deps,
  );
  return { stop, seen };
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

  it('hands a busy stream on in few runs, each message within the interval of its coming', async () => {
    const server = fakeServer();
    const { seen } = open(server);
    await server.settle();
    const sentAt: number[] = [];
    // A message every millisecond for one second, each a piece of its own.
    for (let n = 0; n < 1000; n++) {
      sentAt.push(server.now);
      await server.send(`data: ${n}\n\n`);
      await server.advance(1);
    }
    await server.advance(STREAM_HAND_INTERVAL_MS);
    expect(seen.messages.map(Number)).toEqual(Array.from({ length: 1000 }, (_, n) => n));
    const runs = [...new Set(seen.handedAt)];
    expect(runs.length).toBeLessThanOrEqual(1000 / STREAM_HAND_INTERVAL_MS + 2);
    expect(runs.slice(1).every((at, n) => at - runs[n] >= STREAM_HAND_INTERVAL_MS)).toBe(true);
    expect(Math.max(...seen.handedAt.map((at, n) => at - sentAt[n]))).toBeLessThanOrEqual(STREAM_HAND_INTERVAL_MS);
  });

  it.each(['end', 'break'] as const)('when the connection comes to an %s: what came is handed on, then one error', async (how) => {
    const server = fakeServer();
    const { seen } = open(server);
    await server.settle();
    await server.send('data: a\n\n');
    await server.send('data: b\n\n');
    await server.finish(how);
    await server.advance(10 * STREAM_HAND_INTERVAL_MS);
    expect(seen).toMatchObject({ opened: 1, errors: 1, messages: ['a', 'b'] });
    expect(server.aborted).toBe(true);
  });

  it('a refused connection is an error without an open', async () => {
    const server = fakeServer(503);
    const { seen } = open(server);
    await server.settle();
    expect(seen).toMatchObject({ opened: 0, errors: 1, messages: [] });
  });

  it('after a stop no message and no error come, and the request is cut', async () => {
    const server = fakeServer();
    const { stop, seen } = open(server);
    await server.settle();
    await server.send('data: first\n\n');
    await server.send('data: waiting\n\n');
    stop();
    await server.advance(10 * STREAM_HAND_INTERVAL_MS);
    await server.finish('end');
    expect(seen).toMatchObject({ opened: 1, errors: 0, messages: ['first'] });
    expect(server.aborted).toBe(true);
  });

  it('only messages of the default type are handed on', async () => {
    const server = fakeServer();
    const { seen } = open(server);
    await server.settle();
    await server.send('event: other\ndata: x\n\ndata: y\n\n');
    expect(seen.messages).toEqual(['y']);
  });
});
