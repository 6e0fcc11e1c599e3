// Small pixel buffers for the tests.
import type { PixelBuffer } from '../pixels';

/** A buffer from RGBA quadruples in raster order. */
export function pixels(width: number, height: number, rgba: number[][]): PixelBuffer {
  if (rgba.length !== width * height) throw new Error('wrong pixel count');
  return { data: new Uint8ClampedArray(rgba.flat()), width, height };
}

/** width × height pixels of one colour. */
export function solid(width: number, height: number, rgba: number[]): PixelBuffer {
  return pixels(
    width,
    height,
    Array.from({ length: width * height }, () => rgba),
  );
}

export function pixelAt(image: PixelBuffer, x: number, y: number): number[] {
  const p = (y * image.width + x) * 4;
  return Array.from(image.data.slice(p, p + 4));
}

export const rgbRows = (image: PixelBuffer) =>
  Array.from({ length: image.width * image.height }, (_, i) => Array.from(image.data.slice(i * 4, i * 4 + 3)));
