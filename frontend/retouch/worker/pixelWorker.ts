// The module worker that does the retouch editor's pixel work: it reads the picture's
// pixels, runs the request through the model's functions and hands back a new picture,
// a mask or, when the picture leaves the page, its PNG, so none of it holds the page's
// main thread. Tables are fetched and parsed here too, once per key.
import { createLutLoader } from '../model/lutLoader';
import {
  runPixelRequest,
  runWandRequest,
  type CanvasPasses,
  type PixelMessage,
  type PixelReply,
  type PixelResult,
} from '../model/pixelRequest';
import type { PixelBuffer } from '../model/pixels';

interface WorkerScope {
  onmessage: ((event: MessageEvent<PixelMessage & { image: ImageBitmap }>) => void) | null;
  postMessage(reply: PixelReply, transfer?: Transferable[]): void;
}
const scope = self as unknown as WorkerScope;

// Keyed by the table's address.
const luts = createLutLoader(async (url) => {
  const answer = await fetch(url);
  if (!answer.ok) {
    const detail = await answer
      .json()
      .then((body: { detail?: string }) => body.detail)
      .catch(() => undefined);
    throw new Error(detail ?? `Failed to load LUT: ${url.slice(url.lastIndexOf('/') + 1)}`);
  }
  return answer.text();
});
function context(width: number, height: number) {
  const ctx = new OffscreenCanvas(width, height).getContext('2d', { willReadFrequently: true });
  if (!ctx) throw new Error('No 2-D context in the worker');
  return ctx;
}

function drawn(image: PixelBuffer) {
  const ctx = context(image.width, image.height);
  ctx.putImageData(new ImageData(new Uint8ClampedArray(image.data), image.width, image.height), 0, 0);
  return ctx;
}

const pixelsOf = (ctx: OffscreenCanvasRenderingContext2D, width: number, height: number): PixelBuffer => ({
  data: ctx.getImageData(0, 0, width, height).data,
  width,
  height,
});

const canvas: CanvasPasses = {
  filtered(image, filter) {
    const source = drawn(image).canvas;
    const ctx = context(image.width, image.height);
    ctx.filter = filter;
    ctx.drawImage(source, 0, 0);
    return pixelsOf(ctx, image.width, image.height);
  },
  scaled(image, width, height) {
    const source = drawn(image).canvas;
    const ctx = context(width, height);
    ctx.drawImage(source, 0, 0, width, height);
    return pixelsOf(ctx, width, height);
  },
  blur: (layer, radiusPx) => canvas.filtered(layer, `blur(${radiusPx}px)`).data,
};

function bitmapCanvas(bitmap: ImageBitmap) {
  const ctx = context(bitmap.width, bitmap.height);
  ctx.drawImage(bitmap, 0, 0);
  bitmap.close();
  return ctx;
}

async function base64Png(ctx: OffscreenCanvasRenderingContext2D): Promise<string> {
  const blob = await ctx.canvas.convertToBlob({ type: 'image/png' });
  const url = await new Promise<string>((done, fail) => {
    const reader = new FileReader();
    reader.onload = () => done(reader.result as string);
    reader.onerror = () => fail(new Error('The picture could not be encoded'));
    reader.readAsDataURL(blob);
  });
  return url.slice(url.indexOf(',') + 1);
}

async function answer({ image, request, lutUrl }: PixelMessage & { image: ImageBitmap }): Promise<PixelResult> {
  const ctx = bitmapCanvas(image);
  if (request.op === 'png') return base64Png(ctx);
  const pixels = pixelsOf(ctx, ctx.canvas.width, ctx.canvas.height);
  if (request.op === 'wand') return runWandRequest(request, pixels);
  const table = request.op === 'lut' ? await luts.load(lutUrl ?? '') : undefined;
  return drawn(runPixelRequest(request, pixels, canvas, table)).canvas.transferToImageBitmap();
}

scope.onmessage = async ({ data }) => {
  try {
    const result = await answer(data);
    const transfer = result instanceof ImageBitmap ? [result] : result instanceof Uint8Array ? [result.buffer as ArrayBuffer] : [];
    scope.postMessage({ id: data.id, result }, transfer);
  } catch (err) {
    scope.postMessage({ id: data.id, error: err instanceof Error ? err.message : String(err) });
  }
};
