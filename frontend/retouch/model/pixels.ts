// The pixel buffer the model works on: the shape of a 2-D canvas's ImageData.

export interface PixelBuffer {
  /** RGBA, 8 bits per channel, rows top to bottom. */
  data: Uint8ClampedArray;
  width: number;
  height: number;
}

export function clamp(value: number, lo: number, hi: number): number {
  return value < lo ? lo : value > hi ? hi : value;
}
