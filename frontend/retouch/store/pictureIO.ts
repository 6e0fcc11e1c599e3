// Pictures in and out of pixels, behind a seam so the store's rules run in Node with a
// fake and on real canvases in the page. In the page a picture is an ImageBitmap.
import type { Box, CanvasPasses, Picture, PixelBuffer } from '../model';
import { base64DataUrl, base64Part, readAsDataUrl } from '../../shell/media';

export interface PictureIO extends CanvasPasses {
  /** A picture from encoded image bytes (a server answer); rejects with "Failed to load image". */
  fromBase64(base64: string): Promise<Picture>;
  fromPixels(image: PixelBuffer): Promise<Picture>;
  /** The picture's RGBA pixels. */
  pixels(picture: Picture): Promise<PixelBuffer>;
  /** The picture's PNG as base64, encoded in this thread (the page encodes in its worker). */
  toBase64(picture: Picture): Promise<string>;
  /** `over` drawn scaled into `rect` of `base` (base is changed and returned). */
  drawInto(base: PixelBuffer, over: PixelBuffer, rect: Box): PixelBuffer;
}

function canvasOf(width: number, height: number) {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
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

function bitmapCanvas(picture: Picture) {
  const c = canvasOf(picture.width, picture.height);
  c.ctx.drawImage(picture as ImageBitmap, 0, 0);
  return c;
}

export const browserPictureIO: PictureIO = {
  async fromBase64(base64) {
    try {
      // Decoded off the main thread; the type is sniffed from the bytes.
      return await createImageBitmap(await (await fetch(base64DataUrl('image/png', base64))).blob());
    } catch {
      throw new Error('Failed to load image');
    }
  },
  fromPixels: (image) => createImageBitmap(new ImageData(new Uint8ClampedArray(image.data), image.width, image.height)),
  async pixels(picture) {
    return pixelsOf(bitmapCanvas(picture).ctx, picture.width, picture.height);
  },
  async toBase64(picture) {
    const blob = await new Promise<Blob | null>((done) => bitmapCanvas(picture).canvas.toBlob(done, 'image/png'));
    if (!blob) throw new Error('The picture is too large to encode');
    return base64Part(await readAsDataUrl(blob));
  },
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
