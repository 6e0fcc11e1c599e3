import { describe, expect, it, vi, type Mock } from 'vitest';
import { createAutoSave, type TimerSeam } from './autoSave';

/** Timers that fire only when the test says so. */
function manualTimers() {
  const armed = new Map<number, { callback: () => void; ms: number }>();
  let next = 0;
  const seam: TimerSeam = {
    setTimer: (callback, ms) => {
      armed.set(++next, { callback, ms });
      return next;
    },
    clearTimer: (id) => void armed.delete(id as number),
  };
  const fire = () => {
    const entries = [...armed.entries()];
    armed.clear();
    for (const [, { callback }] of entries) callback();
  };
  return { seam, fire, armed };
}

function setUp(save: Mock<(value: string) => Promise<void>> = vi.fn(async () => undefined)) {
  const timers = manualTimers();
  const onError = vi.fn();
  const autoSave = createAutoSave({ save, delayMs: 2000, timers: timers.seam, onError });
  return { autoSave, save, onError, ...timers };
}

describe('auto-save', () => {
  it('a run of changes saves once, the last value, after the wait', async () => {
    const { autoSave, save, fire, armed } = setUp();
    autoSave.schedule('a');
    autoSave.schedule('ab');
    autoSave.schedule('abc');
    expect(save).not.toHaveBeenCalled();
    expect([...armed.values()].map((t) => t.ms)).toEqual([2000]);
    fire();
    await autoSave.flush();
    expect(save.mock.calls).toEqual([['abc']]);
    expect(autoSave.hasPending()).toBe(false);
  });

  it('flush saves a pending change at once and disarms the timer; with nothing pending it saves nothing', async () => {
    const { autoSave, save, armed } = setUp();
    await autoSave.flush();
    expect(save).not.toHaveBeenCalled();
    autoSave.schedule('draft');
    await autoSave.flush();
    expect(save.mock.calls).toEqual([['draft']]);
    expect(armed.size).toBe(0);
  });

  it('cancel drops the pending change', async () => {
    const { autoSave, save, fire } = setUp();
    autoSave.schedule('draft');
    autoSave.cancel();
    fire();
    await autoSave.flush();
    expect(save).not.toHaveBeenCalled();
  });

  it('a change made while a save runs waits for it, then saves the newest value', async () => {
    let release!: () => void;
    const save: Mock<(value: string) => Promise<void>> = vi.fn(() => new Promise<void>((done) => (release = done)));
    const { autoSave } = setUp(save);
    autoSave.schedule('one');
    const first = autoSave.flush();
    await vi.waitFor(() => expect(save).toHaveBeenCalledTimes(1));
    autoSave.schedule('two');
    autoSave.schedule('three');
    const second = autoSave.flush();
    expect(save).toHaveBeenCalledTimes(1);
    release();
    await first;
    await vi.waitFor(() => expect(save).toHaveBeenCalledTimes(2));
    release();
    await second;
    expect(save.mock.calls).toEqual([['one'], ['three']]);
  });

  it('a failed save is reported and the next change saves again', async () => {
    const save = vi.fn(async (value: string) => {
      if (value === 'bad') throw new Error('disk full');
    });
    const { autoSave, onError } = setUp(save);
    autoSave.schedule('bad');
    await autoSave.flush();
    expect(onError).toHaveBeenCalledWith(new Error('disk full'));
    autoSave.schedule('good');
    await autoSave.flush();
    expect(save.mock.calls).toEqual([['bad'], ['good']]);
  });
});
