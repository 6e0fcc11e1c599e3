// @vitest-environment node
// The banded table pass gives one pass's bytes whatever the bands: odd heights, a single
// row, more threads than rows, a helper that fails, in place or into another array; and the runner matches each answer to
// its band, once the worker says it is ready.
import { describe, expect, it } from 'vitest';
import { parseCubeLut } from './cube';
import { applyLut3D } from './lut3d';
import { bandedLutPass, bandRunner, rowBands, type BandMessage, type BandReply, type BandRunner, type BandWorkerLike } from './lutBands';
import { parkMillerRandom } from './random';
import { cubeText, lookTable } from './testSupport/cubeFixtures';

const lut = parseCubeLut(cubeText(lookTable(17, 17)));

function seeded(width: number, height: number) {
  const rnd = parkMillerRandom(width * 1000 + height);
  return Uint8ClampedArray.from({ length: width * height * 4 }, () => Math.floor(rnd() * 256));
}

/** A helper elsewhere: it gets its own copy, answers later, and notes the rows it was sent. */
function helper(seen: number[][], width: number, pixels: Uint8ClampedArray): BandRunner {
  return async (band, table) => {
    expect(band.buffer).not.toBe(pixels.buffer);
    seen.push([band.length / (width * 4)]);
    await new Promise((done) => setTimeout(done, 1));
    return applyLut3D(band, table);
  };
}

describe('bandedLutPass', () => {
  it.each([
    ['odd height over two threads', 5, 7, 1],
    ['odd height over four threads', 3, 13, 3],
    ['one row', 9, 1, 3],
    ['more threads than rows', 2, 3, 3],
    ['no helpers', 4, 4, 0],
  ])('%s: the bytes of one pass', async (_name, width, height, helperCount) => {
    const source = seeded(width, height);
    const pixels = source.slice();
    const seen: number[][] = [];
    const helpers = Array.from({ length: helperCount }, () => helper(seen, width, pixels));
    expect(await bandedLutPass(pixels, width, lut, 'look', applyLut3D, helpers)).toBe(pixels);
    expect(Buffer.from(pixels).equals(Buffer.from(applyLut3D(source.slice(), lut)))).toBe(true);
    // Every helper band holds whole rows, at least one.
    expect(seen.every(([rows]) => Number.isInteger(rows) && rows >= 1)).toBe(true);
    expect(seen.length).toBe(Math.min(helperCount, height - 1));
  });

  it.each([
    ['rejects', (): Promise<Uint8ClampedArray> => Promise.reject(new Error('lost'))],
    ['answers a short band', async (band: Uint8ClampedArray) => band.subarray(4)],
  ])('a helper that %s has its band run here', async (_name, failing) => {
    const source = seeded(6, 9);
    const pixels = source.slice();
    await bandedLutPass(pixels, 6, lut, 'look', applyLut3D, [failing, helper([], 6, pixels)]);
    expect(Buffer.from(pixels).equals(Buffer.from(applyLut3D(source.slice(), lut)))).toBe(true);
  });

  it('into another array: the pixels stay as they were, and the same helpers serve pass after pass', async () => {
    const failing: BandRunner = () => Promise.reject(new Error('lost'));
    const helpers = [helper([], 1, new Uint8ClampedArray(0)), failing, helper([], 1, new Uint8ClampedArray(0))];
    for (const [width, height] of [
      [5, 9],
      [5, 9],
      [7, 4],
    ]) {
      const pixels = seeded(width, height);
      const source = pixels.slice();
      const into = new Uint8ClampedArray(pixels.length).fill(7);
      expect(await bandedLutPass(pixels, width, lut, 'look', applyLut3D, helpers, into)).toBe(into);
      expect(pixels).toEqual(source);
      expect(Buffer.from(into).equals(Buffer.from(applyLut3D(source.slice(), lut)))).toBe(true);
    }
  });
});

describe('rowBands', () => {
  it.each([
    [7, 2],
    [1, 4],
    [3, 4],
    [3000, 4],
    [0, 2],
  ])('%i rows in up to %i bands: contiguous, non-empty, within a row of each other', (height, count) => {
    const bands = rowBands(height, count);
    expect(bands[0][0]).toBe(0);
    expect(bands.at(-1)![1]).toBe(height);
    bands.slice(1).forEach(([start], i) => expect(start).toBe(bands[i][1]));
    const sizes = bands.map(([s, e]) => e - s);
    if (height > 0) expect(Math.min(...sizes)).toBeGreaterThanOrEqual(1);
    expect(Math.max(...sizes) - Math.min(...sizes)).toBeLessThanOrEqual(1);
  });
});

describe('bandRunner', () => {
  /** A worker that says it is ready, answers its bands in the reverse order, or stops. */
  function fakeWorker() {
    const sent: BandMessage[] = [];
    const worker: BandWorkerLike & { sent: BandMessage[]; answerAll(): void; stop(): void; ready(): void } = {
      sent,
      onmessage: null,
      onerror: null,
      postMessage(message) {
        if ('id' in message) sent.push(message);
      },
      answerAll() {
        for (const m of [...sent].reverse())
          worker.onmessage!({ data: { id: m.id, pixels: m.pixels.map((v) => v + 1) } } as MessageEvent<BandReply>);
      },
      stop: () => worker.onerror!({} as ErrorEvent),
      ready: () => worker.onmessage!({ data: { ready: true } } as MessageEvent<BandReply>),
    };
    return worker;
  }

  it('answers each band with its own reply', async () => {
    const worker = fakeWorker();
    const run = bandRunner(worker, '/k.wasm');
    worker.ready();
    const answers = Promise.all([run(Uint8ClampedArray.of(1), lut, 'a'), run(Uint8ClampedArray.of(5), lut, 'a')]);
    worker.answerAll();
    expect((await answers).map((a) => [...a])).toEqual([[2], [6]]);
  });

  it('fails its bands in flight and later ones once the worker stops', async () => {
    const worker = fakeWorker();
    const run = bandRunner(worker, '/k.wasm');
    worker.ready();
    const inFlight = run(Uint8ClampedArray.of(1), lut, 'a');
    worker.stop();
    await expect(inFlight).rejects.toThrow('stopped');
    await expect(run(Uint8ClampedArray.of(1), lut, 'a')).rejects.toThrow('stopped');
  });

  it('refuses bands until the worker says it is ready, so they run where the picture is', async () => {
    const worker = fakeWorker();
    const run = bandRunner(worker, '/k.wasm');
    await expect(run(Uint8ClampedArray.of(1), lut, 'a')).rejects.toThrow('not ready');
    expect(worker.sent).toEqual([]);
    worker.ready();
    const answer = run(Uint8ClampedArray.of(1), lut, 'a');
    worker.answerAll();
    expect([...(await answer)]).toEqual([2]);
  });
});
