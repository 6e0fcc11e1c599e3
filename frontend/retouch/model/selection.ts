// Selections and masks in natural pixels: rectangle drags, mask bytes, the edit mask's box.
import type { Point, Size } from './brush';
import type { Picture } from './picture';
import type { PixelBuffer } from './pixels';

export interface RectSelection {
  type: 'rect';
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface MaskSelection {
  type: 'mask';
  /** One byte per pixel in row order: 1 selected, 0 not. */
  data: Uint8Array;
  w: number;
  h: number;
}

export type RetouchSelection = RectSelection | MaskSelection;

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** The selection of a rectangle drag; null for a drag of 2 pixels or less (the old one stays). */
export function rectFromDrag(start: Point, end: Point): RectSelection | null {
  const w = Math.abs(end.x - start.x);
  const h = Math.abs(end.y - start.y);
  if (w <= 2 || h <= 2) return null;
  return {
    type: 'rect',
    x: Math.round(Math.min(start.x, end.x)),
    y: Math.round(Math.min(start.y, end.y)),
    w: Math.round(w),
    h: Math.round(h),
  };
}

/** A mask from a decoded PNG: selected where red exceeds 127. */
export function maskFromRed(image: PixelBuffer): MaskSelection {
  const data = new Uint8Array(image.width * image.height);
  for (let i = 0; i < data.length; i++) data[i] = image.data[i * 4] > 127 ? 1 : 0;
  return { type: 'mask', data, w: image.width, h: image.height };
}

/** The mask at the picture's size (nearest neighbour), so positions mean the same pixels. */
export function resampleMask(mask: MaskSelection, size: Size): MaskSelection {
  const { width: W, height: H } = size;
  if (mask.w === W && mask.h === H) return mask;
  const data = new Uint8Array(W * H);
  for (let y = 0; y < H; y++) {
    const row = Math.min(mask.h - 1, Math.floor(((y + 0.5) * mask.h) / H)) * mask.w;
    for (let x = 0; x < W; x++) data[y * W + x] = mask.data[row + Math.min(mask.w - 1, Math.floor(((x + 0.5) * mask.w) / W))];
  }
  return { type: 'mask', data, w: W, h: H };
}

/** Makes fully transparent every pixel whose mask byte is `where` (1 to delete, 0 to copy). */
export function clearByMask(image: PixelBuffer, mask: MaskSelection, where: 0 | 1): PixelBuffer {
  const m = resampleMask(mask, image).data;
  const d = image.data;
  for (let i = 0; i < m.length; i++) if (m[i] === where) d.fill(0, i * 4, i * 4 + 4);
  return image;
}

/** The tint that shows a mask selection: the accent colour at alpha 160 where selected. */
export function maskTint(mask: MaskSelection, rgb: readonly [number, number, number]): Uint8ClampedArray {
  const out = new Uint8ClampedArray(mask.w * mask.h * 4);
  for (let i = 0; i < mask.data.length; i++) {
    if (!mask.data[i]) continue;
    out.set([rgb[0], rgb[1], rgb[2], 160], i * 4);
  }
  return out;
}

/**
 * The painted box of the edit mask in display pixels, sampling every fourth row and
 * column where alpha exceeds 10; null when nothing is painted (then there is no mask).
 */
export function maskBoundingBox(mask: PixelBuffer, display: Size): Box | null {
  const { width: W, height: H, data } = mask;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -1;
  let maxY = -1;
  for (let y = 0; y < H; y += 4) {
    for (let x = 0; x < W; x += 4) {
      if (data[(y * W + x) * 4 + 3] <= 10) continue;
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
  }
  if (maxX < 0) return null;
  const sx = display.width / W;
  const sy = display.height / H;
  return {
    x: Math.floor(minX * sx),
    y: Math.floor(minY * sy),
    w: Math.ceil((maxX - minX) * sx),
    h: Math.ceil((maxY - minY) * sy),
  };
}

const DEFAULT_ACCENT: [number, number, number] = [106, 175, 130];

/** The "--cat-accent-rgb" value ("r, g, b") as numbers; the default green when malformed. */
export function parseAccentRgb(text: string | null | undefined): [number, number, number] {
  const parts = (text ?? '').split(',').map((p) => p.trim());
  if (parts.length !== 3 || parts.some((p) => !/^\d{1,3}$/.test(p))) return DEFAULT_ACCENT;
  const rgb = parts.map(Number);
  return rgb.every((v) => v <= 255) ? [rgb[0], rgb[1], rgb[2]] : DEFAULT_ACCENT;
}

export interface Modifiers {
  shiftKey: boolean;
  altKey: boolean;
}

/** The wand adds with Shift, removes with Alt, else replaces. */
export const wandMode = (m: Modifiers): 'replace' | 'add' | 'subtract' => (m.shiftKey ? 'add' : m.altKey ? 'subtract' : 'replace');

/** The clicks of a smart selection, for the image they were made on. */
export interface SmartPoints {
  image: Picture | null;
  points: [number, number][];
  labels: (0 | 1)[];
}

/**
 * A plain click starts a new list, Shift or Alt adds to it (Alt: a point to leave out).
 * Points made on another image never carry over.
 */
export function addSmartPoint(prev: SmartPoints | null, at: Point, m: Modifiers, image: Picture | null): SmartPoints {
  const keep = prev !== null && prev.image === image && (m.shiftKey || m.altKey);
  const point: [number, number] = [Math.round(at.x), Math.round(at.y)];
  const label = m.altKey ? 0 : 1;
  return keep ? { image, points: [...prev.points, point], labels: [...prev.labels, label] } : { image, points: [point], labels: [label] };
}
