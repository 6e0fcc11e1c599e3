// The module worker that does the retouch editor's pixel work: it decodes server answers,
// runs requests through the model's functions and hands back a new picture, a mask or,
// when the picture leaves the page, its PNG, so none of it holds the page's main thread.
// It keeps the pixels of the pictures it was sent or made, so the page sends those by key.
// Tables are fetched and parsed here too, once per key, and applied by the WebAssembly
// kernel where the engine runs it, split over band workers where there are cores for them.
import { createHeldPictures } from '../model/heldPictures';
import { applyLut3D } from '../model/lut3d';
import { lut3dWasmPass } from '../model/lut3dWasm';
import lutKernelUrl from '../model/lut3d.wasm?url';
import { createLutLoader } from '../model/lutLoader';
import { bandedLutPass, bandRunner, bandThreads, type BandRunner } from '../model/lutBands';
import {
  runPixelRequest,
  runWandRequest,
  type CanvasPasses,
  type PixelResult,
  type WorkerMessage,
  type WorkerReply,
} from '../model/pixelRequest';
import type { PixelBuffer } from '../model/pixels';

interface WorkerScope {
  onmessage: ((event: MessageEvent<WorkerMessage>) => void) | null;
  postMessage(reply: WorkerReply, transfer?: Transferable[]): void;
}
const scope = self as unknown as WorkerScope;

// A film look holds its base and its latest render; a few 12-megapixel pictures fit.
const held = createHeldPictures(256 * 2 ** 20);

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
// Without the kernel (no WebAssembly SIMD, or the module failed to load) applyLut3D runs.
const lutPass = fetch(lutKernelUrl)
  .then((answer) => answer.arrayBuffer())
  .then(lut3dWasmPass)
  .catch(() => null);

// Started with this worker, so they are ready by the first table pass; none where a worker
// can't start workers of its own.
const bandHelpers: BandRunner[] = [];
if (typeof Worker !== 'undefined') {
  try {
    for (let i = 1; i < bandThreads(navigator.hardwareConcurrency); i++)
      bandHelpers.push(bandRunner(new Worker(new URL('./lutBandWorker.ts', import.meta.url), { type: 'module' }), lutKernelUrl));
  } catch {
    // The bands started so far still serve.
  }
}

function context(width: number, height: number) {
  const ctx = new OffscreenCanvas(width, height).getContext('2d', { willReadFrequently: true });
  if (!ctx) throw new Error('No 2-D context in the worker');
  return ctx;
}

function drawn(image: PixelBuffer, ctx = context(image.width, image.height)) {
  // The canvas copies the pixels in; copying them first as well would leave 48 MB more
  // garbage a 12-megapixel picture, and the collector then competes with the page's thread.
  ctx.putImageData(new ImageData(image.data as Uint8ClampedArray<ArrayBuffer>, image.width, image.height), 0, 0);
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

function bitmapPixels(bitmap: ImageBitmap) {
  const ctx = context(bitmap.width, bitmap.height);
  ctx.drawImage(bitmap, 0, 0);
  bitmap.close();
  return pixelsOf(ctx, ctx.canvas.width, ctx.canvas.height);
}

async function decoded(base64: string): Promise<PixelBuffer> {
  try {
    // The type is sniffed from the bytes.
    return bitmapPixels(await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob()));
  } catch {
    throw new Error('Failed to load image');
  }
}

/** The pixels a message works on: held, or sent along (then held from now on); null: ask again. */
function sourceOf({ key, image }: WorkerMessage): PixelBuffer | null {
  const kept = key === undefined ? undefined : held.get(key);
  if (kept) return kept;
  if (!image) return null;
  const pixels = bitmapPixels(image as ImageBitmap);
  if (key !== undefined) held.put(key, pixels);
  return pixels;
}

// A fresh 12-megapixel buffer costs about as long in page faults as the pass that fills it,
// so the next answer's canvas (and, after a table pass, its pixels) are made and touched
// while the worker waits. A spare of another size is let go.
const spares: { canvas?: OffscreenCanvasRenderingContext2D; pixels?: Uint8ClampedArray } = {};
let warming: ReturnType<typeof setTimeout> | undefined;

function spareCanvas(width: number, height: number) {
  const ctx = spares.canvas;
  spares.canvas = undefined;
  return ctx?.canvas.width === width && ctx.canvas.height === height ? ctx : context(width, height);
}

function sparePixels(length: number) {
  const pixels = spares.pixels;
  spares.pixels = undefined;
  return pixels?.length === length ? pixels : new Uint8ClampedArray(length);
}

function warmSpares(width: number, height: number, withPixels: boolean) {
  clearTimeout(warming);
  warming = setTimeout(() => {
    if (withPixels) spares.pixels = new Uint8ClampedArray(width * height * 4).fill(0);
    const ctx = context(width, height);
    ctx.fillRect(0, 0, width, height);
    // Reading a pixel back makes the canvas draw now.
    ctx.getImageData(0, 0, 1, 1);
    spares.canvas = ctx;
  });
}

/** A new picture: held under its key and handed to the page as a bitmap. */
function answered(pixels: PixelBuffer, key: number) {
  held.put(key, pixels);
  return drawn(pixels, spareCanvas(pixels.width, pixels.height)).canvas.transferToImageBitmap();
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

async function answer(message: WorkerMessage): Promise<PixelResult | null> {
  const { request, lutUrl, resultKey } = message;
  if (request.op === 'decode') return answered(await decoded(request.base64), resultKey);
  const source = sourceOf(message);
  if (!source) return null;
  if (request.op === 'png') return base64Png(drawn(source));
  if (request.op === 'wand') return runWandRequest(request, source);
  if (request.op === 'lut') {
    // Read from the held pixels, written into new ones: no copy of the picture first.
    const table = await luts.load(lutUrl ?? '');
    const data = sparePixels(source.data.length);
    await bandedLutPass(source.data, source.width, table, lutUrl ?? '', (await lutPass) ?? applyLut3D, bandHelpers, data);
    return answered({ data, width: source.width, height: source.height }, resultKey);
  }
  // The other passes change their input; the held pixels stay as they were.
  return answered(runPixelRequest(request, { data: source.data.slice(), width: source.width, height: source.height }, canvas), resultKey);
}

scope.onmessage = async ({ data }) => {
  try {
    const result = await answer(data);
    if (result === null) {
      scope.postMessage({ id: data.id, missing: true });
      return;
    }
    const transfer = result instanceof ImageBitmap ? [result] : result instanceof Uint8Array ? [result.buffer as ArrayBuffer] : [];
    const picture = result instanceof ImageBitmap && { width: result.width, height: result.height };
    scope.postMessage({ id: data.id, result }, transfer);
    if (picture) warmSpares(picture.width, picture.height, data.request.op === 'lut');
  } catch (err) {
    scope.postMessage({ id: data.id, error: err instanceof Error ? err.message : String(err) });
  }
};
