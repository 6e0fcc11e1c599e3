// Pixel requests sent to the module worker one at a time. A request still waiting when a
// newer one of the same kind comes is dropped (it answers null), so a slider drag renders
// the latest values, not every step. Without workers (Node tests) the same requests run
// in this thread through the picture codec.
import { createLutLoader, runPixelRequest, type PixelMessage, type PixelReply, type PixelRequest } from '../model';
import type { PictureIO } from './pictureIO';

export interface PixelJobs {
  /** The picture after the request, or null when a newer request of its kind took its place. */
  run(image: string, request: PixelRequest): Promise<string | null>;
  /** Drops a waiting request of this kind (a Reset while a render waits). */
  drop(op: PixelRequest['op']): void;
}

/** Where messages go and answers come from: the worker, or the same thread. */
export interface PixelPort {
  post(message: PixelMessage): void;
  onReply(handle: (reply: PixelReply) => void): void;
}

interface Waiting {
  message: PixelMessage;
  settle(reply: PixelReply | null): void;
}

export function createPixelJobs(port: PixelPort, lutUrl: (key: string) => string): PixelJobs {
  let nextId = 0;
  let running: Waiting | null = null;
  const waiting: Waiting[] = [];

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
    for (let i = waiting.length - 1; i >= 0; i--) if (waiting[i].message.request.op === op) waiting.splice(i, 1)[0].settle(null);
  };

  return {
    run(image, request) {
      drop(request.op);
      return new Promise((resolve, reject) => {
        const message: PixelMessage = { id: ++nextId, image, request };
        if (request.op === 'lut') message.lutUrl = lutUrl(request.lutKey);
        waiting.push({
          message,
          settle: (reply) => {
            if (!reply) resolve(null);
            else if ('error' in reply) reject(new Error(reply.error));
            else resolve(reply.image);
          },
        });
        pump();
      });
    },
    drop,
  };
}

export function workerPixelPort(): PixelPort {
  const worker = new Worker(new URL('../worker/pixelWorker.ts', import.meta.url), { type: 'module' });
  return {
    post: (message) => worker.postMessage(message),
    onReply: (handle) => worker.addEventListener('message', (e: MessageEvent<PixelReply>) => handle(e.data)),
  };
}

/** The same requests in this thread, through a picture codec; tables come from `fetchText`. */
export function inlinePixelPort(io: PictureIO, fetchText: (key: string) => Promise<string>): PixelPort {
  const luts = createLutLoader(fetchText);
  let handle: (reply: PixelReply) => void = () => undefined;
  return {
    post({ id, image, request }) {
      void (async () => {
        try {
          const table = request.op === 'lut' ? await luts.load(request.lutKey) : undefined;
          handle({ id, image: io.encode(runPixelRequest(request, await io.decode(image), io, table)) });
        } catch (err) {
          handle({ id, error: err instanceof Error ? err.message : String(err) });
        }
      })();
    },
    onReply: (h) => (handle = h),
  };
}
