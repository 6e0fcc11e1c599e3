import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { jsonResponse } from '../../test/fakeServer';
import { startReadinessPoll, type ReadinessDeps } from './readiness';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** A server whose answers take `latency` ms; `answer(n)` gives the n-th reply. */
function server(answer: (n: number) => Response | Error, latency = 0) {
  const asked: number[] = [];
  const deps: ReadinessDeps = {
    fetch: () => {
      asked.push(Date.now());
      const reply = answer(asked.length);
      return new Promise((resolve, reject) => setTimeout(() => (reply instanceof Error ? reject(reply) : resolve(reply)), latency));
    },
    now: () => Date.now(),
    setTimer: (callback, ms) => setTimeout(callback, ms),
    clearTimer: (timer) => clearTimeout(timer),
  };
  return { deps, asked };
}

describe('readiness poll', () => {
  it('a ready answer after 300 ms waits until 2 s after the start', async () => {
    const t0 = Date.now();
    const onReady = vi.fn(() => Date.now() - t0);
    const { deps } = server(() => jsonResponse({ ready: true }), 300);
    startReadinessPoll(onReady, deps);
    await vi.advanceTimersByTimeAsync(1999);
    expect(onReady).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(onReady).toHaveReturnedWith(2000);
  });

  it('a ready answer after the minimum takes effect at once', async () => {
    const t0 = Date.now();
    const onReady = vi.fn(() => Date.now() - t0);
    const { deps } = server((n) => jsonResponse({ ready: n >= 7 }), 100);
    startReadinessPoll(onReady, deps);
    await vi.advanceTimersByTimeAsync(5000);
    // Answers every 350 ms in the first seconds: ready on the seventh, at 2200 ms.
    expect(onReady).toHaveReturnedWith(2200);
  });

  it('asks every 250 ms after each answer while a server starts, then once per second, never two at once', async () => {
    const { deps, asked } = server(() => jsonResponse({ ready: false }), 250);
    const t0 = Date.now();
    startReadinessPoll(vi.fn(), deps);
    await vi.advanceTimersByTimeAsync(60_000);
    const gaps = asked.slice(1).map((at, i) => at - asked[i]);
    expect(asked[0]).toBe(t0);
    // Ten quick asks reach 5 s; every later one waits a second after its answer.
    expect(gaps.slice(0, 10)).toEqual(Array(10).fill(500));
    expect(new Set(gaps.slice(10))).toEqual(new Set([1250]));
  });

  it.each([
    ['an error status with ready true', () => jsonResponse({ ready: true }, 500)],
    ['a network failure', () => new TypeError('Failed to fetch')],
    ['a body that is not JSON', () => new Response('<html>', { status: 200 })],
    ['ready as a text', () => jsonResponse({ ready: 'true' })],
  ])('%s does not count', async (_name, reply) => {
    const onReady = vi.fn();
    const { deps, asked } = server(reply);
    startReadinessPoll(onReady, deps);
    await vi.advanceTimersByTimeAsync(3500);
    expect(onReady).not.toHaveBeenCalled();
    expect(asked.length).toBeGreaterThanOrEqual(3);
  });

  it('tells once that some records could not be read, however often the answers say it', async () => {
    const onLost = vi.fn();
    const onReady = vi.fn();
    const lost = 'Some records could not be read: the records database was damaged.';
    const { deps } = server((n) => jsonResponse({ ready: n >= 3, records_lost: lost }));
    startReadinessPoll(onReady, deps, onLost);
    await vi.advanceTimersByTimeAsync(5000);
    expect(onReady).toHaveBeenCalledOnce();
    expect(onLost.mock.calls).toEqual([[lost]]);
  });

  it.each([
    ['null', null],
    ['absent', undefined],
    ['not a text', 42],
  ])('records_lost %s tells nothing', async (_name, value) => {
    const onLost = vi.fn();
    const { deps } = server(() => jsonResponse({ ready: true, records_lost: value }));
    startReadinessPoll(vi.fn(), deps, onLost);
    await vi.advanceTimersByTimeAsync(3000);
    expect(onLost).not.toHaveBeenCalled();
  });

  it('stopping ends the poll and a pending ready call', async () => {
    const onReady = vi.fn();
    const { deps, asked } = server(() => jsonResponse({ ready: true }));
    const stop = startReadinessPoll(onReady, deps);
    await vi.advanceTimersByTimeAsync(100);
    stop();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(onReady).not.toHaveBeenCalled();
    expect(asked).toHaveLength(1);
  });
});
