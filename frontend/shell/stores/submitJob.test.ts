import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeServer } from '../../test/fakeServer';
import { createQueueStore, type QueueClient } from './queueStore';
import { createSubmitJob, type JobBodies, type JobEndpoint } from './submitJob';

afterEach(() => vi.unstubAllGlobals());

function setUp(answer: unknown = { id: 'j1', mode: 'image', status: 'pending' }) {
  const server = installFakeServer({}, { json: answer });
  const queue = createQueueStore({ api: {} as QueueClient, imageModel: () => '' });
  const submit = createSubmitJob({ addItem: (a) => queue.getState().addItem(a) });
  return { server, queue, submit };
}

// Whether the POST answer is listed at once, or left to the event stream.
const ROUTES: [JobEndpoint, boolean][] = [
  ['/queue/image', true],
  ['/queue/video', true],
  ['/harnoval/music/generate', true],
  ['/harnoval/foley/generate', true],
  ['/harnoval/voice/generate', true],
  ['/velunt/queue', false],
  ['/lofte-edit/queue', false],
  ['/queue/video-enhance', false],
  ['/queue/video-upscale', false],
  ['/queue/video-interp', false],
  ['/brisquel/face-swap/video', false],
];

describe('submitJob', () => {
  it.each(ROUTES)('%s: posts the body unchanged; the answer is listed: %s', async (endpoint, listed) => {
    const { server, queue, submit } = setUp();
    const body = { prompt: 'p', seed: 7 } as unknown as JobBodies[typeof endpoint];
    const answer = await submit(endpoint, body);
    expect(server.sent('POST', `/api${endpoint}`).map((r) => r.body)).toEqual([{ prompt: 'p', seed: 7 }]);
    expect(answer).toEqual({ id: 'j1', mode: 'image', status: 'pending' });
    expect(queue.getState().items.map((i) => i.id)).toEqual(listed ? ['j1'] : []);
  });

  it('an answer that is no job, or a job already listed by the stream, is not added', async () => {
    const { queue, submit } = setUp({ detail: 'accepted' });
    await submit('/queue/image', {} as JobBodies['/queue/image']);
    expect(queue.getState().items).toEqual([]);
    vi.unstubAllGlobals();
    const again = setUp();
    again.queue.setState({ items: [{ id: 'j1', mode: 'image', status: 'image_generating' }] });
    await again.submit('/queue/image', {} as JobBodies['/queue/image']);
    expect(again.queue.getState().items).toEqual([{ id: 'j1', mode: 'image', status: 'image_generating' }]);
  });

  it('a refused request rejects with the server text and adds nothing', async () => {
    installFakeServer({ 'POST /api/queue/video': { status: 400, json: { detail: 'No source image' } } });
    const queue = createQueueStore({ api: {} as QueueClient, imageModel: () => '' });
    const submit = createSubmitJob({ addItem: (a) => queue.getState().addItem(a) });
    await expect(submit('/queue/video', {} as JobBodies['/queue/video'])).rejects.toThrow('No source image');
    expect(queue.getState().items).toEqual([]);
  });
});
