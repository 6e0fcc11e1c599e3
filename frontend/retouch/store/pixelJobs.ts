// Pixel requests sent to the module worker one at a time. A newer request of the same
// kind takes the place of one still waiting or running (that one answers null; a running
// one is stopped where the port can), so a slider drag renders the latest values, not
// every step. PNG encodings are never dropped. Without workers (Node tests) the same
// requests run in this thread through the picture codec.
import {
  createLutLoader,
  runPixelRequest,
  runWandRequest,
  type Picture,
  type PixelMessage,
  type PixelReply,
  type PixelRequest,
  type PixelResult,
  type PixelResultOf,
} from '../model';
import type { PictureIO } from './pictureIO';

export interface PixelJobs {
  /** The request's answer, or null when a newer request of its kind took its place. */
  run<R extends PixelRequest>(image: Picture, request: R): Promise<PixelResultOf<R> | null>;
  /** The picture's PNG as base64, for when it leaves the page. */
  png(image: Picture): Promise<string>;
  /** Drops a waiting or running request of this kind (a Reset while a render runs). */
  drop(op: PixelRequest['op']): void;
}

/** Where messages go and answers come from: the worker, or the same thread. */
export interface PixelPort {
  post(message: PixelMessage): void;
  onReply(handle: (reply: PixelReply) => void): void;
  /** Stops the request running, if the port can; its answer never comes. */
  stop?(): void;
}

interface Job {
  message: PixelMessage;
  settle(reply: PixelReply | null): void;
}

export function createPixelJobs(port: PixelPort, lutUrl: (key: string) => string): PixelJobs {
  let nextId = 0;
  let running: Job | null = null;
  const waiting: Job[] = [];

  const pump = () => {
    if (running || waiting.length === 0) return;
    running = waiting.shift()!;
    port.post(running.message);
  };
  port.onReply((reply) => {
    if (!running || reply.id !== running.message.id) return;
    const done = running;
    running = null;
    done.settle(reply);
    pump();
  });
  const drop = (op: PixelRequest['op']) => {
    if (op === 'png') return;
    for (let i = waiting.length - 1; i >= 0; i--) if (waiting[i].message.request.op === op) waiting.splice(i, 1)[0].settle(null);
    if (running?.message.request.op === op) {
      const stale = running;
      running = null;
      port.stop?.();
      stale.settle(null);
      pump();
    }
  };
  const send = (image: Picture, request: PixelRequest) =>
    new Promise<PixelResult | null>((resolve, reject) => {
      drop(request.op);
      const message: PixelMessage = { id: ++nextId, image, request };
      if (request.op === 'lut') message.lutUrl = lutUrl(request.lutKey);
      waiting.push({
        message,
        settle: (reply) => {
          if (!reply) resolve(null);
          else if ('error' in reply) reject(new Error(reply.error));
          else resolve(reply.result);
        },
      });
      pump();
    });

  return {
    run: (image, request) => send(image, request) as Promise<never>,
    png: (image) => send(image, { op: 'png' }) as Promise<string>,
    drop,
  };
}

export function workerPixelPort(): PixelPort {
  let handle: (reply: PixelReply) => void = () => undefined;
  const start = () => {
    const w = new Worker(new URL('../worker/pixelWorker.ts', import.meta.url), { type: 'module' });
    w.addEventListener('message', (e: MessageEvent<PixelReply>) => handle(e.data));
    return w;
  };
  let worker = start();
  return {
    // The picture is copied to the worker; the history keeps its own.
    post: (message) => worker.postMessage(message),
    onReply: (h) => (handle = h),
    // A request can't be interrupted inside the worker: a fresh worker takes its place.
    stop() {
      worker.terminate();
      worker = start();
    },
  };
}

/** The same requests in this thread, through a picture codec; tables come from `fetchText`. */
export function inlinePixelPort(io: PictureIO, fetchText: (key: string) => Promise<string>): PixelPort {
  const luts = createLutLoader(fetchText);
  let handle: (reply: PixelReply) => void = () => undefined;
  async function answer({ image, request }: PixelMessage): Promise<PixelResult> {
    if (request.op === 'png') return io.toBase64(image);
    const pixels = await io.pixels(image);
    if (request.op === 'wand') return runWandRequest(request, pixels);
    const table = request.op === 'lut' ? await luts.load(request.lutKey) : undefined;
    return io.fromPixels(runPixelRequest(request, pixels, io, table));
  }
  return {
    post(message) {
      answer(message).then(
        (result) => handle({ id: message.id, result }),
        (err: unknown) => handle({ id: message.id, error: err instanceof Error ? err.message : String(err) }),
      );
    },
    onReply: (h) => (handle = h),
  };
}
