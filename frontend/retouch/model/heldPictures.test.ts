// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createHeldPictures } from './heldPictures';

const pixels = (bytes: number) => ({ data: new Uint8ClampedArray(bytes), width: bytes / 4, height: 1 });

describe('held pictures', () => {
  it('lets the least recently used go past the budget, never the newest', () => {
    const held = createHeldPictures(100);
    held.put(1, pixels(40));
    held.put(2, pixels(40));
    // Reading 1 makes 2 the oldest.
    expect(held.get(1)).toBeDefined();
    held.put(3, pixels(40));
    expect([1, 2, 3].map((k) => held.get(k) !== undefined)).toEqual([true, false, true]);
    // A picture beyond the budget is kept alone.
    held.put(4, pixels(400));
    expect([1, 3, 4].map((k) => held.get(k) !== undefined)).toEqual([false, false, true]);
  });

  it('a key put again counts once', () => {
    const held = createHeldPictures(100);
    held.put(1, pixels(40));
    held.put(1, pixels(40));
    held.put(2, pixels(40));
    expect([1, 2].map((k) => held.get(k) !== undefined)).toEqual([true, true]);
  });
});
