// Crop rectangle geometry in natural pixels: start, clamps, handles, moves and resizes.
import type { Box } from './selection';
import type { Point } from './brush';

export const CROP_ASPECTS: Readonly<Record<string, number>> = {
  '1:1': 1,
  '16:9': 16 / 9,
  '9:16': 9 / 16,
  '4:3': 4 / 3,
  '3:4': 3 / 4,
  '3:2': 3 / 2,
  '2:3': 2 / 3,
};

/** The ratio of a preset key; null (free) for null and unknown keys. */
export const cropAspectRatio = (key: string | null) => (key !== null && Object.hasOwn(CROP_ASPECTS, key) ? CROP_ASPECTS[key] : null);

export const MIN_CROP = 20;

/** The least side: 20 pixels, or the whole side of a picture smaller than that. */
const least = (side: number) => Math.min(MIN_CROP, side);

const clampTo = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(v, hi));

/** The whole picture when free, else the largest centred rectangle of that ratio. */
export function initialCropRect(W: number, H: number, a: number | null): Box {
  if (a === null) return { x: 0, y: 0, w: W, h: H };
  const [w, h] = W / H > a ? [Math.round(H * a), H] : [W, Math.round(W / a)];
  return { x: Math.round((W - w) / 2), y: Math.round((H - h) / 2), w, h };
}

/** Keeps a rectangle inside the picture and at least the least size; a clamp with hi < lo gives lo. */
export function clampCropRect(r: Box, W: number, H: number): Box {
  const x = Math.round(Math.max(0, Math.min(r.x, W - least(W))));
  const y = Math.round(Math.max(0, Math.min(r.y, H - least(H))));
  return {
    x,
    y,
    w: Math.round(Math.max(least(W), Math.min(r.w, W - x))),
    h: Math.round(Math.max(least(H), Math.min(r.h, H - y))),
  };
}

export type CropHandle = 'tl' | 'tr' | 'bl' | 'br' | 't' | 'r' | 'b' | 'l';

/** Corners first; the edge midpoints only when the ratio is free. Strictly within the tolerance. */
export function hitCropHandle(p: Point, r: Box, tolerance: number, free: boolean): CropHandle | null {
  const points: [CropHandle, number, number][] = [
    ['tl', r.x, r.y],
    ['tr', r.x + r.w, r.y],
    ['bl', r.x, r.y + r.h],
    ['br', r.x + r.w, r.y + r.h],
  ];
  if (free) {
    points.push(['t', r.x + r.w / 2, r.y], ['r', r.x + r.w, r.y + r.h / 2], ['b', r.x + r.w / 2, r.y + r.h], ['l', r.x, r.y + r.h / 2]);
  }
  const hit = points.find(([, hx, hy]) => Math.abs(p.x - hx) < tolerance && Math.abs(p.y - hy) < tolerance);
  return hit ? hit[0] : null;
}

export const isInsideCrop = (p: Point, r: Box) => p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;

export function moveCropRect(start: Box, dx: number, dy: number, W: number, H: number): Box {
  return {
    ...start,
    x: Math.round(clampTo(start.x + dx, 0, W - start.w)),
    y: Math.round(clampTo(start.y + dy, 0, H - start.h)),
  };
}

const clampPoint = (p: Point, W: number, H: number): Point => ({ x: clampTo(p.x, 0, W), y: clampTo(p.y, 0, H) });

/** The rectangle a press outside the current one starts. */
export function startCropRect(p: Point, a: number | null, W: number, H: number): Box {
  const q = clampPoint(p, W, H);
  return clampCropRect({ x: q.x, y: q.y, w: MIN_CROP, h: a !== null ? MIN_CROP / a : MIN_CROP }, W, H);
}

function fitAspect(w: number, h: number, a: number | null): [number, number] {
  if (a === null) return [w, h];
  return w / h > a ? [h * a, h] : [w, w / a];
}

/** Dragging out a new rectangle from `p` to the pointer `pointer`. */
export function drawCropRect(p: Point, pointer: Point, a: number | null, W: number, H: number): Box {
  const q = clampPoint(pointer, W, H);
  let [w, h] = fitAspect(Math.abs(q.x - p.x), Math.abs(q.y - p.y), a);
  w = Math.max(least(W), w);
  h = Math.max(least(H), h);
  return clampCropRect({ x: Math.round(Math.min(p.x, q.x)), y: Math.round(Math.min(p.y, q.y)), w: Math.round(w), h: Math.round(h) }, W, H);
}

/** Dragging a handle by (dx, dy) natural pixels from the rectangle at the press. */
export function resizeCropRect(handle: CropHandle, start: Box, dx: number, dy: number, a: number | null, W: number, H: number): Box {
  const minW = least(W);
  const minH = least(H);
  const right = start.x + start.w;
  const bottom = start.y + start.h;
  let { x, y, w, h } = start;
  const heightFor = (width: number, grown: number) => (a !== null ? width / a : Math.max(minH, grown));
  switch (handle) {
    case 'br':
      w = Math.max(minW, start.w + dx);
      h = heightFor(w, start.h + dy);
      break;
    case 'bl':
      w = Math.max(minW, start.w - dx);
      h = heightFor(w, start.h + dy);
      x = right - w;
      break;
    case 'tr':
      w = Math.max(minW, start.w + dx);
      h = heightFor(w, start.h - dy);
      y = bottom - h;
      break;
    case 'tl':
      w = Math.max(minW, start.w - dx);
      h = heightFor(w, start.h - dy);
      x = right - w;
      y = bottom - h;
      break;
    case 't':
      h = Math.max(minH, start.h - dy);
      y = bottom - h;
      break;
    case 'b':
      h = Math.max(minH, start.h + dy);
      break;
    case 'l':
      w = Math.max(minW, start.w - dx);
      x = right - w;
      break;
    case 'r':
      w = Math.max(minW, start.w + dx);
      break;
  }
  if (x < 0) {
    if (handle === 'tl' || handle === 'bl' || handle === 'l') w += x;
    x = 0;
  }
  if (y < 0) {
    if (handle === 'tl' || handle === 'tr' || handle === 't') h += y;
    y = 0;
  }
  w = Math.min(w, W - x);
  h = Math.min(h, H - y);
  [w, h] = fitAspect(w, h, a);
  return {
    x: Math.round(Math.max(0, x)),
    y: Math.round(Math.max(0, y)),
    w: Math.round(Math.max(minW, w)),
    h: Math.round(Math.max(minH, h)),
  };
}

const HANDLE_CURSORS: Record<CropHandle, string> = {
  tl: 'nwse-resize',
  br: 'nwse-resize',
  tr: 'nesw-resize',
  bl: 'nesw-resize',
  t: 'ns-resize',
  b: 'ns-resize',
  l: 'ew-resize',
  r: 'ew-resize',
};

export function cropCursor(handle: CropHandle | null, inside: boolean): string {
  if (handle) return HANDLE_CURSORS[handle];
  return inside ? 'move' : 'crosshair';
}
