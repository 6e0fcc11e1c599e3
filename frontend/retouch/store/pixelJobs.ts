// Pixel requests sent to the module worker one at a time. A newer request of the same
// kind takes the place of one still waiting or running (that one answers null; a running
// one is stopped where the port can), so a slider drag renders the latest values, not
// every step. PNG encodings and decodes are never dropped. Without workers (Node tests)
// the same requests run in this thread through the picture codec.
import {
  KEPT_OPS,
  createLutLoader,
  runPixelRequest,
  runWandRequest,
  type Picture,
  type PixelMessage,
  type PixelReply,
  type PixelRequest,
  type PixelResult,
  type PixelResultOf,
  type WorkerMessage,
  type WorkerReply,
} from '../model';
import type { PictureIO } from './pictureIO';

export interface PixelJobs {
  /** The request's answer, or null when a newer request of its kind took its place. */
  run<R extends PixelRequest>(image: Picture, request: R): Promise<PixelResultOf<R> | null>;
  /** The picture's PNG as base64, for when it leaves the page. */
  png(image: Picture): Promise<string>;
  /** A picture from encoded image bytes (a server answer); rejects with "Failed to load image". */
  decode(base64: string): Promise<Picture>;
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
    if (KEPT_OPS.includes(op)) return;
    for (let i = waiting.length - 1; i >= 0; i--) if (waiting[i].message.request.op === op) waiting.splice(i, 1)[0].settle(null);
    if (running?.message.request.op === op) {
      const stale = running;
      running = null;
      port.stop?.();
      stale.settle(null);
      pump();
    }
  };
  const send = (image: Picture | undefined, request: PixelRequest) =>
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
    decode: (base64) => send(undefined, { op: 'decode', base64 }) as Promise<Picture>,
    drop,
  };
}

/** What the port needs of a worker (a fake one in tests). */
export interface WorkerLike {
  postMessage(message: WorkerMessage): void;
  addEventListener(type: 'message', listener: (event: MessageEvent<WorkerReply>) => void): void;
  terminate(): void;
}

const startPixelWorker = (): WorkerLike => new Worker(new URL('../worker/pixelWorker.ts', import.meta.url), { type: 'module' });

/**
 * The module worker. A picture the worker made or was sent goes by key alone; only one it
 * may not hold is copied into the message. Asked again for one it let go, the port sends
 * the picture along.
 */
export function workerPixelPort(start: () => WorkerLike = startPixelWorker): PixelPort {
  let handle: (reply: PixelReply) => void = () => undefined;
  const keys = new WeakMap<object, number>();
  let nextKey = 0;
  // The keys the running worker was given or made; it may have let some go since.
  let held = new Set<number>();
  // The request in the worker (the jobs send one at a time) and the picture it works on.
  let current: { message: WorkerMessage; image?: Picture } | null = null;
  const keyOf = (picture: object) => {
    let key = keys.get(picture);
    if (key === undefined) keys.set(picture, (key = ++nextKey));
    return key;
  };
  const send = (message: WorkerMessage, image: Picture | undefined) => {
    if (message.key !== undefined) held.add(message.key);
    worker.postMessage({ ...message, image });
  };
  const onReply = ({ data: reply }: MessageEvent<WorkerReply>) => {
    if (!current || reply.id !== current.message.id) return;
    if ('missing' in reply) {
      send(current.message, current.image);
      return;
    }
    const { resultKey } = current.message;
    current = null;
    if ('result' in reply && typeof reply.result === 'object' && !(reply.result instanceof Uint8Array)) {
      keys.set(reply.result, resultKey);
      held.add(resultKey);
    }
    handle(reply);
  };
  const begin = () => {
    const w = start();
    w.addEventListener('message', onReply);
    return w;
  };
  let worker = begin();
  return {
    post({ image, ...rest }) {
      const message: WorkerMessage = { ...rest, resultKey: ++nextKey, key: image && keyOf(image) };
      current = { message, image };
      send(message, message.key !== undefined && held.has(message.key) ? undefined : image);
    },
    onReply: (h) => (handle = h),
    // A request can't be interrupted inside the worker: a fresh worker, holding nothing, takes its place.
    stop() {
      worker.terminate();
      current = null;
      held = new Set();
      worker = begin();
    },
  };
}

/** The same requests in this thread, through a picture codec; tables come from `fetchText`. */
export function inlinePixelPort(io: PictureIO, fetchText: (key: string) => Promise<string>): PixelPort {
  const luts = createLutLoader(fetchText);
  let handle: (reply: PixelReply) => void = () => undefined;
  async function answer({ image, request }: PixelMessage): Promise<PixelResult> {
    if (request.op === 'decode') return io.fromBase64(request.base64);
    if (!image) throw new Error(`No picture for ${request.op}`);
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
