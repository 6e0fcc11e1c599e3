// Flood fill and the magic wand: 4-connected scanline walks with a seed stack (no recursion).
import type { PixelBuffer } from './pixels';
import { resampleMask, type MaskSelection } from './selection';

export type Rgba = [number, number, number, number];

/** "#rrggbb" and an opacity in percent as RGBA bytes. */
export function hexToRgba(hex: string, opacity: number): Rgba {
  const h = hex.replace('#', '');
  return [parseInt(h.slice(0, 2), 16), parseInt(h.slice(2, 4), 16), parseInt(h.slice(4, 6), 16), Math.round(opacity * 2.55)];
}

/** Each of the four channels at byte offset `p` within `tolerance` of the reference. */
export function pixelWithinTolerance(
  data: Uint8ClampedArray,
  p: number,
  r: number,
  g: number,
  b: number,
  a: number,
  tolerance: number,
): boolean {
  return (
    Math.abs(data[p] - r) <= tolerance &&
    Math.abs(data[p + 1] - g) <= tolerance &&
    Math.abs(data[p + 2] - b) <= tolerance &&
    Math.abs(data[p + 3] - a) <= tolerance
  );
}

/**
 * Visits the 4-connected region of pixels that `matches` from (x, y), each once, run by
 * run: a seed walks left to the run's start, then right, queueing the first pixel of
 * every qualifying run in the rows above and below.
 */
function scanRegion(width: number, height: number, x: number, y: number, matches: (i: number) => boolean, visit: (i: number) => void) {
  const visited = new Uint8Array(width * height);
  const qualifies = (i: number) => !visited[i] && matches(i);
  const stack = [x, y];
  while (stack.length > 0) {
    const sy = stack.pop()!;
    const sx = stack.pop()!;
    const row = sy * width;
    if (!qualifies(row + sx)) continue;
    let lx = sx;
    while (lx > 0 && qualifies(row + lx - 1)) lx--;
    let runAbove = false;
    let runBelow = false;
    for (let cx = lx; cx < width && qualifies(row + cx); cx++) {
      visited[row + cx] = 1;
      visit(row + cx);
      if (sy > 0) {
        const q = qualifies(row - width + cx);
        if (q && !runAbove) stack.push(cx, sy - 1);
        runAbove = q;
      }
      if (sy < height - 1) {
        const q = qualifies(row + width + cx);
        if (q && !runBelow) stack.push(cx, sy + 1);
        runBelow = q;
      }
    }
  }
}

const inside = (image: PixelBuffer, x: number, y: number) => x >= 0 && y >= 0 && x < image.width && y < image.height;

/**
 * Fills the region matching the seed pixel's colour. The fill replaces all four
 * channels, alpha included (no blending).
 */
export function floodFill(image: PixelBuffer, x: number, y: number, color: string, opacity: number, tolerance: number): PixelBuffer {
  if (!inside(image, x, y)) return image;
  const fill = hexToRgba(color, opacity);
  const d = image.data;
  const s = (y * image.width + x) * 4;
  const [r, g, b, a] = [d[s], d[s + 1], d[s + 2], d[s + 3]];
  if (r === fill[0] && g === fill[1] && b === fill[2] && a === fill[3]) return image;
  scanRegion(
    image.width,
    image.height,
    x,
    y,
    (i) => pixelWithinTolerance(d, i * 4, r, g, b, a, tolerance),
    (i) => d.set(fill, i * 4),
  );
  return image;
}

export type WandMode = 'replace' | 'add' | 'subtract';

/** Mask bytes of the picture's size: the region like the clicked pixel, combined with a previous mask. */
export function magicWandSelect(
  image: PixelBuffer,
  x: number,
  y: number,
  tolerance: number,
  contiguous: boolean,
  previous: MaskSelection | null,
  mode: WandMode,
): Uint8Array {
  const { width: W, height: H, data: d } = image;
  const mask = new Uint8Array(W * H);
  if (inside(image, x, y)) {
    const s = (y * W + x) * 4;
    const matches = (i: number) => pixelWithinTolerance(d, i * 4, d[s], d[s + 1], d[s + 2], d[s + 3], tolerance);
    if (contiguous) scanRegion(W, H, x, y, matches, (i) => (mask[i] = 1));
    else for (let i = 0; i < mask.length; i++) mask[i] = matches(i) ? 1 : 0;
  }
  if (!previous || mode === 'replace') return mask;
  // A previous mask of another size (a smart selection) is first brought to the picture's size.
  const prev = resampleMask(previous, image).data;
  for (let i = 0; i < mask.length; i++) mask[i] = mode === 'add' ? prev[i] | mask[i] : prev[i] & (mask[i] ^ 1);
  return mask;
}
