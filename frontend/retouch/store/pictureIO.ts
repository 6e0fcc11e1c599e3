// Decoding and encoding of the edited picture, behind a seam so the store's rules run in
// Node with a fake and the pixel work runs on real canvases in the page.
import type { BlurLayer, Box, PixelBuffer } from '../model';
import { loadImage } from '../../shell/media';

export interface PictureIO {
  /** The RGBA pixels of a data URL at its natural size; rejects with "Failed to load image". */
  decode(dataUrl: string): Promise<PixelBuffer>;
  /** A PNG data URL of the pixels. */
  encode(image: PixelBuffer): string;
  /** The pixels drawn through a 2-D context filter ("brightness(1.2) contrast(1)…"). */
  filtered(image: PixelBuffer, filter: string): PixelBuffer;
  /** The pixels drawn scaled to width×height with the canvas's default smoothing. */
  scaled(image: PixelBuffer, width: number, height: number): PixelBuffer;
  /** `over` drawn scaled into `rect` of `base` (base is changed and returned). */
  drawInto(base: PixelBuffer, over: PixelBuffer, rect: Box): PixelBuffer;
  blur: BlurLayer;
}

function canvasOf(width: number, height: number) {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('No 2-D context');
  return { canvas, ctx };
}

function toCanvas(image: PixelBuffer) {
  const c = canvasOf(image.width, image.height);
  c.ctx.putImageData(new ImageData(new Uint8ClampedArray(image.data), image.width, image.height), 0, 0);
  return c;
}

function pixelsOf(ctx: CanvasRenderingContext2D, width: number, height: number): PixelBuffer {
  return { data: ctx.getImageData(0, 0, width, height).data, width, height };
}

export const browserPictureIO: PictureIO = {
  async decode(dataUrl) {
    let img: HTMLImageElement;
    try {
      img = await loadImage(dataUrl);
    } catch {
      throw new Error('Failed to load image');
    }
    const { ctx } = canvasOf(img.naturalWidth, img.naturalHeight);
    ctx.drawImage(img, 0, 0);
    return pixelsOf(ctx, img.naturalWidth, img.naturalHeight);
  },
  encode: (image) => toCanvas(image).canvas.toDataURL('image/png'),
  filtered(image, filter) {
    const source = toCanvas(image).canvas;
    const { ctx } = canvasOf(image.width, image.height);
    ctx.filter = filter;
    ctx.drawImage(source, 0, 0);
    return pixelsOf(ctx, image.width, image.height);
  },
  scaled(image, width, height) {
    const source = toCanvas(image).canvas;
    const { ctx } = canvasOf(width, height);
    ctx.drawImage(source, 0, 0, width, height);
    return pixelsOf(ctx, width, height);
  },
  drawInto(base, over, rect) {
    const { ctx } = toCanvas(base);
    ctx.drawImage(toCanvas(over).canvas, rect.x, rect.y, rect.w, rect.h);
    return pixelsOf(ctx, base.width, base.height);
  },
  blur(layer, radiusPx) {
    return browserPictureIO.filtered(layer, `blur(${radiusPx}px)`).data;
  },
};
