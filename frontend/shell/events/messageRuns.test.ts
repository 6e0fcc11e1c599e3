import { describe, expect, it } from 'vitest';
import { createMessageRuns, STREAM_HAND_INTERVAL_MS, type RunClock } from './messageRuns';

/** Runs on a fake clock, recording when each message was added and when it was handed on. */
function runsOnAClock() {
  let clock = 0;
  let timers: { at: number; run: () => void }[] = [];
  const fake: RunClock = {
    now: () => clock,
    schedule: (run, ms) => {
      const timer = { at: clock + ms, run };
      timers.push(timer);
      return () => (timers = timers.filter((t) => t !== timer));
    },
  };
  const handed: { at: number; run: string[] }[] = [];
  const runs = createMessageRuns((run) => handed.push({ at: clock, run }), fake);
  const advance = (ms: number) => {
    const until = clock + ms;
    for (;;) {
      const next = [...timers].sort((a, b) => a.at - b.at)[0];
      if (!next || next.at > until) break;
      timers = timers.filter((t) => t !== next);
      clock = next.at;
      next.run();
    }
    clock = until;
  };
  return { runs, handed, advance, now: () => clock };
}

describe('messages handed on a run at a time', () => {
  it('a calm stream: each message at once, alone', () => {
    const { runs, handed, advance } = runsOnAClock();
    for (const data of ['a', 'b', 'c']) {
      runs.add(data);
      advance(1000);
    }
    expect(handed).toEqual([
      { at: 0, run: ['a'] },
      { at: 1000, run: ['b'] },
      { at: 2000, run: ['c'] },
    ]);
  });

  it('a busy stream: few runs, none sooner than the interval after the last, each message within it', () => {
    const { runs, handed, advance, now } = runsOnAClock();
    const addedAt: number[] = [];
    for (let n = 0; n < 1000; n++) {
      addedAt.push(now());
      runs.add(String(n));
      advance(1);
    }
    advance(STREAM_HAND_INTERVAL_MS);
    expect(handed.flatMap(({ run }) => run)).toEqual(Array.from({ length: 1000 }, (_, n) => String(n)));
    expect(handed.length).toBeLessThanOrEqual(1000 / STREAM_HAND_INTERVAL_MS + 2);
    expect(handed.slice(1).every(({ at }, n) => at - handed[n].at >= STREAM_HAND_INTERVAL_MS)).toBe(true);
    const handedAt = handed.flatMap(({ at, run }) => run.map(() => at));
    expect(Math.max(...handedAt.map((at, n) => at - addedAt[n]))).toBeLessThanOrEqual(STREAM_HAND_INTERVAL_MS);
  });

  it('a flush hands on what waits at once; after a stop nothing is handed on', () => {
    const { runs, handed, advance } = runsOnAClock();
    runs.add('first');
    runs.add('waiting');
    runs.flush();
    expect(handed.map(({ at, run }) => [at, run])).toEqual([
      [0, ['first']],
      [0, ['waiting']],
    ]);
    advance(10);
    runs.add('dropped');
    runs.stop();
    runs.add('after');
    advance(10 * STREAM_HAND_INTERVAL_MS);
    expect(handed).toHaveLength(2);
  });
});
