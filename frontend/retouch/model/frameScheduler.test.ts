// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { createFrameScheduler } from './frameScheduler';

function fakeClock() {
  const frames = new Map<number, () => void>();
  let next = 0;
  return {
    request: (cb: () => void) => (frames.set(++next, cb), next),
    cancel: (id: number) => frames.delete(id),
    tick: () => {
      const due = [...frames.values()];
      frames.clear();
      due.forEach((cb) => cb());
    },
    pending: () => frames.size,
  };
}

describe('frame scheduler', () => {
  it('a burst within one frame runs once, and a later change runs again', () => {
    const clock = fakeClock();
    const run = vi.fn();
    const scheduler = createFrameScheduler(run, clock);
    scheduler.schedule();
    scheduler.schedule();
    scheduler.schedule();
    expect(clock.pending()).toBe(1);
    clock.tick();
    expect(run).toHaveBeenCalledTimes(1);
    scheduler.schedule();
    clock.tick();
    expect(run).toHaveBeenCalledTimes(2);
  });

  it('cancel drops the pending frame', () => {
    const clock = fakeClock();
    const run = vi.fn();
    const scheduler = createFrameScheduler(run, clock);
    scheduler.schedule();
    scheduler.cancel();
    clock.tick();
    expect(run).not.toHaveBeenCalled();
  });
});
