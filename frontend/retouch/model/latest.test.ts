// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createLatest } from './latest';

describe('latest-only tickets', () => {
  it('only the newest ticket is current', () => {
    const renders = createLatest();
    const first = renders.next();
    const second = renders.next();
    expect([renders.isCurrent(first), renders.isCurrent(second)]).toEqual([false, true]);
  });

  it('invalidate makes the running work stale without starting new work', () => {
    const renders = createLatest();
    const running = renders.next();
    renders.invalidate();
    expect(renders.isCurrent(running)).toBe(false);
  });

  it('two sources keep their own counts', () => {
    const a = createLatest();
    const b = createLatest();
    const ta = a.next();
    b.next();
    b.next();
    expect(a.isCurrent(ta)).toBe(true);
  });
});
