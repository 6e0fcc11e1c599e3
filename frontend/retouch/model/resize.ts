// Resize dialog arithmetic and the limits a resized picture must keep.

/** Beyond these a canvas cannot be encoded reliably (and the history would hold gigabytes). */
export const MAX_RESIZE_SIDE = 16_384;
export const MAX_RESIZE_PIXELS = 100_000_000;

export const RESIZE_PRESETS = [0.5, 0.75, 1.5, 2] as const;

export interface ResizeSize {
  width: number;
  height: number;
}

export function lockedHeight(width: number, current: ResizeSize): number | null {
  return current.width > 0 ? Math.round((width * current.height) / current.width) : null;
}

export function lockedWidth(height: number, current: ResizeSize): number | null {
  return current.height > 0 ? Math.round((height * current.width) / current.height) : null;
}

export const presetSize = (factor: number, current: ResizeSize): ResizeSize => ({
  width: Math.round(current.width * factor),
  height: Math.round(current.height * factor),
});

/** What Apply does: nothing (a side not above 0), refuse with a message, or resize. */
export type ResizeCheck = { kind: 'ignore' } | { kind: 'refuse'; message: string } | { kind: 'resize'; width: number; height: number };

export function checkResize(width: number, height: number): ResizeCheck {
  if (!(width > 0 && height > 0)) return { kind: 'ignore' };
  const w = Math.round(width);
  const h = Math.round(height);
  if (w > MAX_RESIZE_SIDE || h > MAX_RESIZE_SIDE) {
    return { kind: 'refuse', message: `Width and height can be at most ${MAX_RESIZE_SIDE.toLocaleString('en-US')} pixels` };
  }
  if (w * h > MAX_RESIZE_PIXELS) return { kind: 'refuse', message: 'The picture can have at most 100 megapixels' };
  return { kind: 'resize', width: Math.max(1, w), height: Math.max(1, h) };
}
