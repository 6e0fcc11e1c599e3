// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Picture, PixelMessage, PixelReply, WorkerMessage, WorkerReply } from '../model';
import { FILM_DEFAULTS, TONE_DEFAULTS } from '../model';
import { createPixelJobs, workerPixelPort, type PixelPort, type WorkerLike } from './pixelJobs';

/** A port whose answers the test gives by hand; `stops` counts the running requests it stopped. */
function manualPort() {
  const posted: PixelMessage[] = [];
  let handle: (reply: PixelReply) => void = () => undefined;
  const port: PixelPort & { stops: number } = {
    stops: 0,
    post: (m) => posted.push(m),
    onReply: (h) => (handle = h),
    stop: () => void port.stops++,
  };
  return { port, posted, answer: (reply: PixelReply) => handle(reply) };
}

const pic = (name: string): Picture => ({ width: 1, height: 1, name }) as Picture;
const P0 = pic('P0');
const film = (optVignette: number) => ({ op: 'film' as const, film: { ...FILM_DEFAULTS, optVignette } });
const vignetteOf = (m: PixelMessage) => (m.request.op === 'film' ? m.request.film.optVignette : 0);

describe('pixel jobs', () => {
  it('sends one request at a time; a newer one of the same kind takes the place of the waiting and the running one', async () => {
    const { port, posted, answer } = manualPort();
    const jobs = createPixelJobs(port, (key) => `/luts/${key}`);
    const first = jobs.run(P0, film(10));
    const tone = jobs.run(P0, { op: 'tone', tone: { ...TONE_DEFAULTS, brightness: 10 } });
    expect(posted).toHaveLength(1);
    // A newer render stops the running one; the tone Apply waiting before it goes next.
    const waiting = jobs.run(P0, film(15));
    expect(await first).toBeNull();
    expect(port.stops).toBe(1);
    // A render still waiting behind the tone Apply gives way without a stop.
    const second = jobs.run(P0, film(20));
    expect(await waiting).toBeNull();
    answer({ id: posted[1].id, result: pic('T') });
    expect(await tone).toEqual(pic('T'));
    const third = jobs.run(P0, film(30));
    expect(await second).toBeNull();
    expect(port.stops).toBe(2);
    expect(posted.map(vignetteOf)).toEqual([10, 0, 20, 30]);
    // The stopped requests' late answers are not taken for the newest one's.
    answer({ id: posted[0].id, result: pic('P10') });
    answer({ id: posted[3].id, result: pic('P30') });
    expect(await third).toEqual(pic('P30'));
  });

  it('keeps requests of other kinds, names the table address and rejects with the worker reason', async () => {
    const { port, posted, answer } = manualPort();
    const jobs = createPixelJobs(port, (key) => `/luts/${key}`);
    const render = jobs.run(P0, film(10));
    const tone = jobs.run(P0, { op: 'tone', tone: { ...TONE_DEFAULTS, brightness: 10 } });
    const table = jobs.run(P0, { op: 'lut', lutKey: 'warm' });
    answer({ id: posted[0].id, result: pic('F') });
    answer({ id: 999, result: pic('stray') });
    answer({ id: posted[1].id, error: 'The picture could not be read' });
    await expect(tone).rejects.toThrow('The picture could not be read');
    expect(posted[2]).toMatchObject({ request: { op: 'lut', lutKey: 'warm' }, lutUrl: '/luts/warm' });
    answer({ id: posted[2].id, result: pic('L') });
    expect([await render, await table]).toEqual([pic('F'), pic('L')]);
    expect(port.stops).toBe(0);
  });

  it('PNG encodings are never dropped; the wand answers its mask bytes', async () => {
    const { port, posted, answer } = manualPort();
    const jobs = createPixelJobs(port, (key) => key);
    const save = jobs.png(P0);
    const download = jobs.png(P0);
    const wand = { op: 'wand' as const, x: 0, y: 0, tolerance: 0, contiguous: true, previous: null, mode: 'replace' as const };
    const selection = jobs.run(P0, wand);
    answer({ id: posted[0].id, result: 'AAA' });
    answer({ id: posted[1].id, result: 'BBB' });
    answer({ id: posted[2].id, result: new Uint8Array([1]) });
    expect([await save, await download, await selection]).toEqual(['AAA', 'BBB', new Uint8Array([1])]);
    expect(port.stops).toBe(0);
  });

  it('drop answers a waiting or running request null (Reset while a render runs)', async () => {
    const { port, posted } = manualPort();
    const jobs = createPixelJobs(port, (key) => key);
    const running = jobs.run(P0, film(10));
    const tone = jobs.run(P0, { op: 'tone', tone: { ...TONE_DEFAULTS, brightness: 10 } });
    jobs.drop('film');
    expect(await running).toBeNull();
    expect(port.stops).toBe(1);
    // The tone Apply waiting behind it goes next.
    expect(posted.map((m) => m.request.op)).toEqual(['film', 'tone']);
    void tone;
  });
});

/** A worker that holds the pictures it was sent or made, as the real one does, and can be told to let them go. */
function fakeWorker() {
  const sent: WorkerMessage[] = [];
  const held = new Set<number>();
  let listener: (event: MessageEvent<WorkerReply>) => void = () => undefined;
  const worker: WorkerLike = {
    postMessage(m) {
      sent.push(m);
      if (m.key !== undefined && !held.has(m.key)) {
        if (!m.image) return listener({ data: { id: m.id, missing: true } } as MessageEvent<WorkerReply>);
        held.add(m.key);
      }
      held.add(m.resultKey);
      listener({ data: { id: m.id, result: pic(`R${m.resultKey}`) } } as MessageEvent<WorkerReply>);
    },
    addEventListener: (_type, l) => (listener = l),
    terminate: () => undefined,
  };
  return { worker, sent, forget: () => held.clear() };
}

describe('worker port', () => {
  it('sends a picture the worker holds by key alone, and sends it along when the worker let it go or was replaced', async () => {
    const workers: ReturnType<typeof fakeWorker>[] = [];
    const port = workerPixelPort(() => {
      workers.push(fakeWorker());
      return workers[workers.length - 1].worker;
    });
    const jobs = createPixelJobs(port, (key) => key);
    const tone = { op: 'tone' as const, tone: { ...TONE_DEFAULTS, brightness: 10 } };
    const withPicture = () => workers[workers.length - 1].sent.map((m) => m.image !== undefined);

    const decoded = await jobs.decode('AAA');
    const toned = await jobs.run(decoded, tone);
    await jobs.run(toned!, tone);
    // A picture made elsewhere (a paint stroke) goes with its pixels once.
    await jobs.run(P0, tone);
    await jobs.run(P0, tone);
    expect(withPicture()).toEqual([false, false, false, true, false]);

    // Asked again for a picture it let go, the port sends it along; the answer comes once.
    workers[0].forget();
    await jobs.png(decoded);
    expect(withPicture().slice(5)).toEqual([false, true]);

    port.stop!();
    await jobs.run(toned!, tone);
    expect(withPicture()).toEqual([true]);
  });
});
