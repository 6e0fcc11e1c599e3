// The pictures the pixel worker keeps by key: the most recently used first, within a byte
// budget, and never fewer than the newest one (a picture larger than the budget still works).
import type { PixelBuffer } from './pixels';

export interface HeldPictures {
  /** The pixels of a key, now the most recently used; undefined when let go. */
  get(key: number): PixelBuffer | undefined;
  put(key: number, pixels: PixelBuffer): void;
}

export function createHeldPictures(budgetBytes: number): HeldPictures {
  const held = new Map<number, PixelBuffer>();
  let bytes = 0;
  return {
    get(key) {
      const pixels = held.get(key);
      if (pixels) {
        held.delete(key);
        held.set(key, pixels);
      }
      return pixels;
    },
    put(key, pixels) {
      const old = held.get(key);
      if (old) bytes -= old.data.byteLength;
      held.delete(key);
      held.set(key, pixels);
      bytes += pixels.data.byteLength;
      for (const [oldest, p] of held) {
        if (bytes <= budgetBytes || held.size === 1) break;
        held.delete(oldest);
        bytes -= p.data.byteLength;
      }
    },
  };
}
