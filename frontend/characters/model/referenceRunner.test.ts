import { describe, expect, it } from 'vitest';
import { createReferenceRunner, type ReferenceRunnerState } from './referenceRunner';

/** A runner whose jobs wait until the test settles them by name. */
function setup() {
  const changes: ReferenceRunnerState[] = [];
  const runner = createReferenceRunner((s) => changes.push(s));
  const started: string[] = [];
  const settle = new Map<string, { ok: () => void; fail: () => void }>();
  const job = (characterId: string, kind = 'all') => ({
    characterId,
    key: `${characterId}:${kind}`,
    run: () =>
      new Promise<void>((resolve, reject) => {
        started.push(`${characterId}:${kind}`);
        settle.set(`${characterId}:${kind}`, { ok: resolve, fail: () => reject(new Error('boom')) });
      }),
  });
  const flush = () => new Promise((r) => setTimeout(r, 0));
  return { runner, changes, started, settle, job, flush };
}

describe('reference generation runner', () => {
  it.each([
    ['finishes', 'ok'],
    ['fails', 'fail'],
  ] as const)('B waits while A runs and starts when A %s', async (_name, how) => {
    const { runner, started, settle, job, flush } = setup();
    expect(runner.request(job('A'))).toBe('started');
    expect(runner.request(job('B'))).toBe('queued');
    expect(runner.state()).toEqual({ running: 'A', queued: ['B'] });
    settle.get('A:all')![how]();
    await flush();
    expect(started).toEqual(['A:all', 'B:all']);
    expect(runner.state()).toEqual({ running: 'B', queued: [] });
    settle.get('B:all')!.ok();
    await flush();
    expect(runner.state()).toEqual({ running: null, queued: [] });
  });

  it('queues the same request once', () => {
    const { runner, job } = setup();
    runner.request(job('A'));
    runner.request(job('B'));
    expect(runner.request(job('B'))).toBe('dropped');
    expect(runner.request(job('A'))).toBe('dropped');
    expect(runner.state().queued).toEqual(['B']);
  });

  it('every way of starting a set shares the one runner and drains it', async () => {
    const { runner, started, settle, job, flush } = setup();
    runner.request(job('W', 'front'));
    runner.request(job('B'));
    runner.request(job('P', 'propagate'));
    settle.get('W:front')!.ok();
    await flush();
    settle.get('B:all')!.fail();
    await flush();
    expect(started).toEqual(['W:front', 'B:all', 'P:propagate']);
    // Another step for a character already waiting is its own job.
    runner.request(job('P', 'angles'));
    expect(runner.state()).toEqual({ running: 'P', queued: ['P'] });
  });

  it('a job that throws before it returns a promise does not stall the queue', async () => {
    const { runner, started, job, flush } = setup();
    runner.request({
      characterId: 'X',
      key: 'X',
      run: () => {
        throw new Error('sync');
      },
    });
    runner.request(job('B'));
    await flush();
    expect(started).toEqual(['B:all']);
  });

  it('reports each change of the marks', async () => {
    const { runner, changes, settle, job, flush } = setup();
    runner.request(job('A'));
    runner.request(job('B'));
    settle.get('A:all')!.ok();
    await flush();
    runner.clearQueue();
    settle.get('B:all')!.ok();
    await flush();
    expect(changes).toEqual([
      { running: 'A', queued: [] },
      { running: 'A', queued: ['B'] },
      { running: 'B', queued: [] },
      { running: 'B', queued: [] },
      { running: null, queued: [] },
    ]);
  });

  it('a cleared queue starts nothing more', async () => {
    const { runner, started, settle, job, flush } = setup();
    runner.request(job('A'));
    runner.request(job('B'));
    runner.clearQueue();
    settle.get('A:all')!.ok();
    await flush();
    expect(started).toEqual(['A:all']);
    expect(runner.state()).toEqual({ running: null, queued: [] });
  });
});
