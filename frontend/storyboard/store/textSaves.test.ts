import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCharacterStore } from '../../characters';
import type { QueueItem } from '../../shell/api/types';
import { installFakeServer, type FakeServer } from '../../test/fakeServer';
import type { StoryboardProject } from '../model/records';
import { createStoryboardStore } from '../storyboardStore';

const shot = (n: number) => ({ shot_number: n, image_prompt: `p${n}`, recommended_duration: 3 });
const project = (id: string, count = 4): StoryboardProject => ({
  id,
  name: id,
  concept: '',
  mode: 'manual',
  stage: 'storyboard',
  shots: Array.from({ length: count }, (_, i) => shot(i + 1)),
});

/** The prompt saves the server has received, as "project/shot: text". */
const promptSaves = (server: FakeServer) =>
  server.requests
    .filter((r) => r.method === 'PUT' && r.path.endsWith('/prompt'))
    .map((r) => `${r.path.split('/')[4]}/${r.path.split('/')[5]}: ${(r.body as { prompt: string }).prompt}`);

let server: FakeServer;
let order: string[];

beforeEach(() => {
  vi.useFakeTimers();
  order = [];
  const note = (what: string) => () => {
    order.push(what);
    return { json: {} };
  };
  server = installFakeServer(
    {
      'GET /api/orbek/projects/A': { json: project('A') },
      'GET /api/orbek/projects/B': { json: project('B') },
      'POST /api/orbek/projects/A/shots/reorder': () => (
        order.push('reorder'),
        { json: { shots: [3, 1, 2, 4].map((n, i) => ({ ...shot(n), shot_number: i + 1 })) } }
      ),
      'DELETE /api/orbek/projects/A/shots/2': () => (
        order.push('delete'),
        { json: { shots: [1, 3, 4].map((n, i) => ({ ...shot(n), shot_number: i + 1 })) } }
      ),
      'POST /api/orbek/projects/A/shots': note('insert'),
    },
    (req) => {
      if (req.path.endsWith('/prompt')) order.push('save');
      return { json: { prompt: 'x' } };
    },
  );
});

afterEach(() => vi.useRealTimers());

async function openA() {
  const store = createStoryboardStore();
  await store.getState().loadProject('A');
  return store;
}

describe('debounced prompt saves', () => {
  it('a burst of typing sends one save per shot, 2 s after its last change', async () => {
    const store = await openA();
    for (const text of ['a', 'ab', 'abc']) store.getState().updateShotPrompt(2, text);
    store.getState().updateShotPrompt(4, 'four');
    await vi.advanceTimersByTimeAsync(1999);
    expect(promptSaves(server)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(promptSaves(server)).toEqual(['A/2: abc', 'A/4: four']);
  });

  it('concept keystrokes become one save of the last text', async () => {
    const store = await openA();
    for (const text of ['c', 'co', 'con']) store.getState().setConcept(text);
    await vi.advanceTimersByTimeAsync(2000);
    expect(server.sent('PUT', '/api/orbek/projects/A').map((r) => r.body)).toEqual([{ concept: 'con' }]);
  });

  it.each([
    { what: 'reorder', act: (s: Store) => s.reorderShot(3, 0) },
    { what: 'delete', act: (s: Store) => s.deleteShot(2) },
    { what: 'insert', act: (s: Store) => s.addShot(1) },
  ])('a pending save goes out before a $what, on the shot it was typed into', async ({ what, act }) => {
    const store = await openA();
    store.getState().updateShotPrompt(3, 'typed into 3');
    await act(store.getState());
    expect(order.slice(0, 2)).toEqual(['save', what]);
    expect(promptSaves(server)).toEqual(['A/3: typed into 3']);
    await vi.advanceTimersByTimeAsync(5000);
    expect(promptSaves(server)).toEqual(['A/3: typed into 3']);
  });

  it('a save typed while a reorder is on its way follows its shot to the new number', async () => {
    const store = await openA();
    const moving = store.getState().reorderShot(3, 0);
    store.getState().updateShotPrompt(3, 'still shot three');
    await moving;
    await vi.advanceTimersByTimeAsync(2000);
    // Shot 3 went to the front, so it is shot 1 now.
    expect(promptSaves(server)).toEqual(['A/1: still shot three']);
  });

  it('opening another project sends the first one its text, not the second', async () => {
    const store = await openA();
    store.getState().updateShotPrompt(2, 'for A');
    await store.getState().loadProject('B');
    await vi.advanceTimersByTimeAsync(5000);
    expect(promptSaves(server)).toEqual(['A/2: for A']);
  });

  it('a refined prompt is not overwritten by the typed one waiting to be saved', async () => {
    const store = await openA();
    store.getState().updateShotPrompt(2, 'typed');
    await store.getState().refineShotPrompt(2, 'typed');
    await vi.advanceTimersByTimeAsync(5000);
    expect(server.requests.filter((r) => r.path.endsWith('/prompt')).map((r) => r.body)).toEqual([{ prompt: 'typed', refine: true }]);
    expect(store.getState().shots[1].image_prompt).toBe('x');
  });
});

type Store = ReturnType<ReturnType<typeof createStoryboardStore>['getState']>;

describe('opening a project', () => {
  it('clears what the previous one showed and takes the marks of its jobs still in the queue', async () => {
    const queue: QueueItem[] = [
      {
        id: 'j1',
        mode: 'image',
        status: 'image_generating',
        orbek_project_id: 'B',
        orbek_shot_number: 2,
        progress: { step: 3, total_steps: 8 },
      },
      { id: 'j2', mode: 'video', status: 'pending', orbek_project_id: 'B', orbek_shot_number: 1 },
      { id: 'j3', mode: 'image', status: 'image_generating', orbek_project_id: 'A', orbek_shot_number: 4 },
      { id: 'j4', mode: 'image', status: 'image_done', orbek_project_id: 'B', orbek_shot_number: 3 },
    ];
    const store = createStoryboardStore(undefined, { queueItems: () => queue });
    await store.getState().loadProject('A');
    store.setState({ imageTakes: new Map([[1, [{ take_id: 't', image_url: '/x' }]]]) });
    useCharacterStore.setState({
      selectedCharacters: new Set(['c1']),
      characterWizard: { queue: [], currentIndex: 0, currentCharId: null, phase: 'generating-front' },
    });
    expect(store.getState().generatingShots).toEqual(new Set([4]));
    await store.getState().loadProject('B');
    const s = store.getState();
    expect(s.generatingShots).toEqual(new Set([2]));
    expect(s.generationProgress).toEqual({ shotNumber: 2, step: 3, totalSteps: 8 });
    expect(s.videoGeneratingShots).toEqual(new Set([1]));
    const cast = useCharacterStore.getState();
    expect([s.imageTakes.size, cast.selectedCharacters.size, cast.characterWizard]).toEqual([0, 0, null]);
    expect(s.loading).toBe(false);
  });
});

describe('what the server reads goes out first', () => {
  const shotWith = (n: number, extra: object) => ({ ...shot(n), ...extra });
  it.each([
    { name: 'Generate', kind: 'prompt', act: (s: Store) => s.generateShotImage(2), request: 'POST /api/orbek/shots/A/2/regenerate' },
    { name: 'Generate All Images', kind: 'prompt', act: (s: Store) => s.generateAllImages(), request: 'POST /api/orbek/generate/images' },
    { name: 'Generate Video', kind: 'motion', act: (s: Store) => s.generateShotVideo(2), request: 'POST /api/orbek/generate/videos' },
    { name: 'Generate All Videos', kind: 'motion', act: (s: Store) => s.generateAllVideos(), request: 'POST /api/orbek/generate/videos' },
    {
      name: 'Generate Motion Prompts',
      kind: 'prompt',
      act: (s: Store) => s.generateMotionPrompts(),
      request: 'POST /api/orbek/generate/motion-prompts',
    },
  ])('$name sends the text just typed before it', async ({ kind, act, request }) => {
    const [method, path] = request.split(' ');
    server.route(request, () => (order.push('generate'), { json: { jobs: [], id: 'j', results: [] } }));
    server.route('PUT /api/orbek/shots/A/2/motion-prompt', () => (order.push('save'), { json: { motion_prompt: 'typed' } }));
    const store = await openA();
    store.setState({ shots: store.getState().shots.map((s) => shotWith(s.shot_number, { image_url: '/i.png' })) });
    if (kind === 'prompt') store.getState().updateShotPrompt(2, 'typed');
    else store.getState().updateMotionPrompt(2, 'typed');
    await act(store.getState());
    expect(server.sent(method, path)).toHaveLength(1);
    expect(order).toEqual(['save', 'generate']);
  });

  it('a regenerated motion prompt is not overwritten by the typed one waiting to be saved', async () => {
    server.route('POST /api/orbek/generate/motion-prompts', { json: { results: [{ shot_number: 2, motion_prompt: 'generated' }] } });
    const store = await openA();
    store.getState().updateMotionPrompt(2, 'typed');
    await store.getState().regenerateMotionPrompt(2);
    await vi.advanceTimersByTimeAsync(5000);
    expect(server.sent('PUT', '/api/orbek/shots/A/2/motion-prompt')).toEqual([]);
    expect(store.getState().shots[1].motion_prompt).toBe('generated');
  });
});
