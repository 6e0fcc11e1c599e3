// The module worker that does the retouch editor's pixel work: it decodes the picture,
// runs the request through the model's functions and encodes the result, so none of it
// holds the page's main thread. Tables are fetched and parsed here too, once per key.
import { createLutLoader } from '../model/lutLoader';
import { runPixelRequest, type CanvasPasses, type PixelMessage, type PixelReply } from '../model/pixelRequest';
import type { PixelBuffer } from '../model/pixels';

interface WorkerScope {
  onmessage: ((event: MessageEvent<PixelMessage>) => void) | null;
  postMessage(reply: PixelReply): void;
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
  blur: (layer, radiusPx) => canvas.filtered(layer, `blur(${radiusPx}px)`).data,
};

async function decode(dataUrl: string): Promise<PixelBuffer> {
  const bitmap = await createImageBitmap(await (await fetch(dataUrl)).blob());
  const ctx = context(bitmap.width, bitmap.height);
  ctx.drawImage(bitmap, 0, 0);
  bitmap.close();
  return pixelsOf(ctx, ctx.canvas.width, ctx.canvas.height);
}

async function encode(image: PixelBuffer): Promise<string> {
  const blob = await drawn(image).canvas.convertToBlob({ type: 'image/png' });
  return new Promise((done, fail) => {
    const reader = new FileReader();
    reader.onload = () => done(reader.result as string);
    reader.onerror = () => fail(new Error('The picture could not be encoded'));
    reader.readAsDataURL(blob);
  });
}

scope.onmessage = async ({ data }) => {
  const { id, image, request, lutUrl } = data;
  try {
    const table = request.op === 'lut' ? await luts.load(lutUrl ?? '') : undefined;
    const pixels = await decode(image);
    scope.postMessage({ id, image: await encode(runPixelRequest(request, pixels, canvas, table)) });
  } catch (err) {
    scope.postMessage({ id, error: err instanceof Error ? err.message : String(err) });
  }
};
