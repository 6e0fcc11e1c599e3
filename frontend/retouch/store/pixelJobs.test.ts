// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { PixelMessage, PixelReply } from '../model';
import { FILM_DEFAULTS, TONE_DEFAULTS } from '../model';
import { createPixelJobs, type PixelPort } from './pixelJobs';

/** A port whose answers the test gives by hand. */
function manualPort() {
  const posted: PixelMessage[] = [];
  let handle: (reply: PixelReply) => void = () => undefined;
  const port: PixelPort = { post: (m) => posted.push(m), onReply: (h) => (handle = h) };
  return { port, posted, answer: (reply: PixelReply) => handle(reply) };
}

const film = (optVignette: number) => ({ op: 'film' as const, film: { ...FILM_DEFAULTS, optVignette } });

describe('pixel jobs', () => {
  it('sends one request at a time; a waiting one of the same kind is dropped for the newer', async () => {
    const { port, posted, answer } = manualPort();
    const jobs = createPixelJobs(port, (key) => `/luts/${key}`);
    const first = jobs.run('P0', film(10));
    const second = jobs.run('P0', film(20));
    const third = jobs.run('P0', film(30));
    expect(posted).toHaveLength(1);
    expect(await second).toBeNull();
    answer({ id: posted[0].id, image: 'P10' });
    expect(await first).toBe('P10');
    expect(posted.map((m) => (m.request.op === 'film' ? m.request.film.optVignette : 0))).toEqual([10, 30]);
    answer({ id: posted[1].id, image: 'P30' });
    expect(await third).toBe('P30');
  });

  it('keeps waiting requests of other kinds, names the table address and rejects with the worker reason', async () => {
    const { port, posted, answer } = manualPort();
    const jobs = createPixelJobs(port, (key) => `/luts/${key}`);
    const render = jobs.run('P0', film(10));
    const tone = jobs.run('P0', { op: 'tone', tone: { ...TONE_DEFAULTS, brightness: 10 } });
    const table = jobs.run('P0', { op: 'lut', lutKey: 'warm' });
    answer({ id: posted[0].id, image: 'F' });
    answer({ id: 999, image: 'stray' });
    answer({ id: posted[1].id, error: 'The picture could not be encoded' });
    await expect(tone).rejects.toThrow('The picture could not be encoded');
    expect(posted[2]).toMatchObject({ request: { op: 'lut', lutKey: 'warm' }, lutUrl: '/luts/warm' });
    answer({ id: posted[2].id, image: 'L' });
    expect([await render, await table]).toEqual(['F', 'L']);
  });

  it('drop answers a waiting request null (Reset while a render waits)', async () => {
    const { port, posted } = manualPort();
    const jobs = createPixelJobs(port, (key) => key);
    void jobs.run('P0', film(10));
    const waiting = jobs.run('P0', film(20));
    jobs.drop('film');
    expect(await waiting).toBeNull();
    expect(posted).toHaveLength(1);
  });
});
