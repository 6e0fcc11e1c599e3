// Pasted overlays: their boxes in display pixels and where they land in the picture.
import type { Size } from './brush';
import type { Box } from './selection';

export interface FloatingOverlay extends Box {
  id: string;
  type: 'image';
  /** PNG data URL. */
  content: string;
}

/** Ids unique within the page, also for two pastes in the same millisecond. */
export function createOverlayIds(now: () => number = Date.now): () => string {
  let count = 0;
  return () => `${now()}-${++count}`;
}

export const pastedOverlay = (id: string, content: string): FloatingOverlay => ({
  id,
  type: 'image',
  x: 50,
  y: 50,
  w: 200,
  h: 200,
  content,
});

export const MIN_OVERLAY_SIDE = 30;

export type OverlayCorner = 'tl' | 'tr' | 'bl' | 'br';

export function resizeOverlayBox(corner: OverlayCorner, start: Box, dx: number, dy: number): Box {
  const r = { ...start };
  if (corner === 'tr' || corner === 'br') r.w = Math.max(MIN_OVERLAY_SIDE, start.w + dx);
  else {
    r.x = start.x + dx;
    r.w = Math.max(MIN_OVERLAY_SIDE, start.w - dx);
  }
  if (corner === 'bl' || corner === 'br') r.h = Math.max(MIN_OVERLAY_SIDE, start.h + dy);
  else {
    r.y = start.y + dy;
    r.h = Math.max(MIN_OVERLAY_SIDE, start.h - dy);
  }
  return r;
}

/** The overlay's box in natural pixels. */
export const overlayNaturalRect = (o: Box, rx: number, ry: number): Box => ({ x: o.x * rx, y: o.y * ry, w: o.w * rx, h: o.h * ry });

/** A picture fitted inside a box with its aspect ratio kept, centred. */
export function fitInside(picture: Size, box: Box): Box {
  const s = Math.min(box.w / picture.width, box.h / picture.height);
  const w = picture.width * s;
  const h = picture.height * s;
  return { x: box.x + (box.w - w) / 2, y: box.y + (box.h - h) / 2, w, h };
}
