import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NOTICE_RETRY_MS, tellRecordsLost, type NoticeDeps } from './recordsLostNotice';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function deps(hostAfter: number, shown: () => Promise<void> = () => Promise.resolve()) {
  let asked = 0;
  const show = vi.fn(() => ++asked > hostAfter);
  const heard = vi.fn(shown);
  const all: NoticeDeps = {
    show,
    shown: heard,
    setTimer: (callback, ms) => setTimeout(callback, ms),
    clearTimer: (timer) => clearTimeout(timer),
  };
  return { all, show, heard };
}

describe('the notice that records were lost', () => {
  it.each([
    ['a toast host already there', 0],
    ['a toast host mounted a second later', 4],
  ])('with %s, it is shown once, then the server hears it once', async (_name, hostAfter) => {
    const { all, show, heard } = deps(hostAfter);
    tellRecordsLost('lost', all);
    await vi.advanceTimersByTimeAsync(NOTICE_RETRY_MS * 20);
    expect(show).toHaveBeenCalledTimes(hostAfter + 1);
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it('the server does not hear of a notice never shown', async () => {
    const { all, heard } = deps(Infinity);
    const stop = tellRecordsLost('lost', all);
    await vi.advanceTimersByTimeAsync(NOTICE_RETRY_MS * 4);
    stop();
    await vi.advanceTimersByTimeAsync(NOTICE_RETRY_MS * 20);
    expect(heard).not.toHaveBeenCalled();
  });

  it('a server that cannot be told raises nothing', async () => {
    const { all, heard } = deps(0, () => Promise.reject(new Error('fetch failed')));
    tellRecordsLost('lost', all);
    await vi.advanceTimersByTimeAsync(0);
    expect(heard).toHaveBeenCalledTimes(1);
  });
});
