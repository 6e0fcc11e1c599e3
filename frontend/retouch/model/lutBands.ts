// The table pass split over helper workers: each takes a copy of a band of whole rows, the
// thread that holds the picture runs the first band itself and writes the others' answers
// into the answer. Every pixel's answer depends on that pixel alone, so the bytes are those
// of one pass over the whole picture.
import type { CubeTable, LutPass } from './lut3d';

/** Runs the pass on a band elsewhere; the band is handed over and its changed bytes come back. */
export type BandRunner = (band: Uint8ClampedArray, lut: CubeTable, tableKey: string) => Promise<Uint8ClampedArray>;

/** How many threads share a pass: one per core, up to four. */
export const bandThreads = (cores: number | undefined) => Math.max(1, Math.min(4, Math.floor(cores ?? 1)));

/** Row ranges [start, end) of at most `count` non-empty bands that cover `height` rows, sizes within one row. */
export function rowBands(height: number, count: number): [number, number][] {
  const n = Math.max(1, Math.min(count, height));
  return Array.from({ length: n }, (_, i): [number, number] => [Math.floor((i * height) / n), Math.floor(((i + 1) * height) / n)]);
}

// The band each helper last answered, kept to carry its next band: a buffer written before
// costs no page faults, which on a fresh one take as long as the copy.
const spares = new WeakMap<BandRunner, Uint8ClampedArray>();

function bandCopy(helper: BandRunner, source: Uint8ClampedArray) {
  const spare = spares.get(helper);
  spares.delete(helper);
  if (spare?.length !== source.length) return source.slice();
  spare.set(source);
  return spare;
}

/**
 * Writes the pixels' answer into `into` (by default in place) and answers it. A helper
 * that fails has its band run here, so a lost helper costs time, never the picture.
 */
export async function bandedLutPass(
  pixels: Uint8ClampedArray,
  width: number,
  lut: CubeTable,
  tableKey: string,
  local: LutPass,
  helpers: readonly BandRunner[],
  into = pixels,
): Promise<Uint8ClampedArray> {
  const rowBytes = width * 4;
  const height = rowBytes > 0 ? Math.floor(pixels.length / rowBytes) : 0;
  const [first, ...rest] = rowBands(height, helpers.length + 1);
  if (!first || rest.length === 0) return local(pixels, lut, into);
  const bytes = (of: Uint8ClampedArray, [start, end]: [number, number]) => of.subarray(start * rowBytes, end * rowBytes);
  const away = rest.map(async (band, i) => {
    const source = bytes(pixels, band);
    const target = bytes(into, band);
    try {
      const answer = await helpers[i](bandCopy(helpers[i], source), lut, tableKey);
      if (answer.length !== source.length) throw new Error('A band came back of another size');
      target.set(answer);
      spares.set(helpers[i], answer);
    } catch {
      local(source, lut, target);
    }
  });
  local(bytes(pixels, first), lut, bytes(into, first));
  await Promise.all(away);
  return into;
}

/** What a helper is sent: the band, and the table with the key it is kept under. */
export interface BandMessage {
  id: number;
  tableKey: string;
  table: CubeTable;
  pixels: Uint8ClampedArray;
}
export type BandReply = { id: number; pixels: Uint8ClampedArray } | { id: number; error: string } | { ready: true };

/** What a band runner needs of a worker. */
export interface BandWorkerLike {
  postMessage(message: BandMessage | { kernelUrl: string }, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent<BandReply>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

/**
 * A runner over one helper worker, which is first told where the kernel is served. Until
 * the worker says it is ready its bands are refused (and so run where the picture is): a
 * worker an engine cannot start in a worker may never answer.
 */
export function bandRunner(worker: BandWorkerLike, kernelUrl: string): BandRunner {
  const pending = new Map<number, { done: (pixels: Uint8ClampedArray) => void; fail: (err: Error) => void }>();
  let nextId = 0;
  let broken = false;
  let ready = false;
  const failAll = (err: Error) => {
    broken = true;
    for (const { fail } of pending.values()) fail(err);
    pending.clear();
  };
  worker.onmessage = ({ data }) => {
    if ('ready' in data) {
      ready = true;
      return;
    }
    const waiting = pending.get(data.id);
    if (!waiting) return;
    pending.delete(data.id);
    if ('error' in data) waiting.fail(new Error(data.error));
    else waiting.done(data.pixels);
  };
  worker.onerror = () => failAll(new Error('The band worker stopped'));
  worker.postMessage({ kernelUrl });
  return (band, table, tableKey) =>
    new Promise((done, fail) => {
      if (broken) return fail(new Error('The band worker stopped'));
      if (!ready) return fail(new Error('The band worker is not ready'));
      const id = ++nextId;
      pending.set(id, { done, fail });
      worker.postMessage({ id, tableKey, table, pixels: band }, [band.buffer as ArrayBuffer]);
    });
}
