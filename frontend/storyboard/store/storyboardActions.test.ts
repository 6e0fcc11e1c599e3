import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeServer, type FakeServer } from '../../test/fakeServer';
import type { StoryboardProject, Synopsis } from '../model/records';
import { useCharacterStore, type Character } from '../../characters';
import { createStoryboardStore } from '../storyboardStore';

const P = '/api/orbek/projects/p1';
const courier: Character = {
  character_id: 'c1',
  name: 'courier',
  description: 'd',
  tags: [],
  style: 'realistic',
  handle: 'courier',
  references: [],
};
const syn = (id: number, summary = `s${id}`): Synopsis => ({
  id,
  summary,
  characters: [{ name: 'Courier', visual_description: 'x' }, { name: 'Mayor', visual_description: 'tall' }, 'plain string'],
});
const base: StoryboardProject = {
  id: 'p1',
  name: '',
  concept: 'c',
  mode: 'ai',
  stage: 'synopses',
  duration_seconds: 30,
  synopses: [syn(1), syn(2)],
};

let server: FakeServer;
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  server = installFakeServer({ [`GET ${P}`]: { json: base } }, { json: {} });
});

async function opened(fields: Partial<StoryboardProject> = {}) {
  server.route(`GET ${P}`, { json: { ...base, ...fields } });
  const store = createStoryboardStore();
  await store.getState().loadProject('p1');
  return store;
}

describe('stage moves the views send', () => {
  it.each([
    { name: 'duration Continue', fields: { stage: 'duration' }, move: { type: 'continueToCharacters' } as const, to: 'characters' },
    {
      name: 'Continue without a duration',
      fields: { stage: 'duration', duration_seconds: null },
      move: { type: 'continueToCharacters' } as const,
      to: 'duration',
    },
    { name: 'a completed dot', fields: { stage: 'synopses' }, move: { type: 'dot', stage: 'duration' } as const, to: 'duration' },
    { name: 'a dot ahead', fields: { stage: 'duration' }, move: { type: 'dot', stage: 'synopses' } as const, to: 'duration' },
    {
      name: 'Review Final Cut',
      fields: { stage: 'video-generation', shots: [{ shot_number: 1, image_prompt: '', recommended_duration: 3, video_url: '/v.mp4' }] },
      move: { type: 'reviewFinalCut' } as const,
      to: 'final-review',
    },
    {
      name: 'Review Final Cut without a video',
      fields: { stage: 'video-generation', shots: [] },
      move: { type: 'reviewFinalCut' } as const,
      to: 'video-generation',
    },
    {
      name: 'the manual style badge',
      fields: { stage: 'storyboard', mode: 'manual' as const },
      move: { type: 'changeStyle' } as const,
      to: 'style',
    },
  ])('$name', async ({ fields, move, to }) => {
    const store = await opened(fields);
    store.getState().stageMove(move);
    expect(store.getState().currentStage).toBe(to);
    expect(server.sent('PUT', P)).toEqual([]);
  });
});

describe('stage saves and their failures', () => {
  it.each([
    {
      name: 'concept to duration saves concept, medium and the toggle',
      fields: { stage: 'concept', concept: 'c' },
      prepare: (s: Store) => (s.setSkipCharacters(true), undefined),
      act: (s: Store) => s.submitConcept(),
      saved: { concept: 'c', medium: 'freeform', skip_characters: true, stage: 'duration' },
      to: 'duration',
    },
    {
      name: 'skipped characters: the style goes straight to the breakdown',
      fields: {
        stage: 'style',
        skip_characters: true,
        style_recommendation: { recommended_lora: 'k', recommended_name: 'K', reasoning: '', confidence: 1 },
      },
      act: (s: Store) => s.confirmStyle('k', 'K'),
      saved: { selected_style: 'k', skip_characters: true, stage: 'breakdown' },
      to: 'breakdown',
    },
    {
      name: 'manual style to the characters',
      fields: { mode: 'manual' as const, stage: 'style' },
      act: (s: Store) => s.confirmStyle('k'),
      saved: { selected_style: 'k', stage: 'characters' },
      to: 'characters',
    },
  ])('$name', async ({ fields, prepare, act, saved, to }) => {
    const store = await opened(fields);
    prepare?.(store.getState());
    server.route(`PUT ${P}`, { status: 500, json: { detail: 'disk full' } });
    await act(store.getState());
    // A failed save keeps the stage and says why.
    expect(store.getState().currentStage).toBe(fields.stage);
    expect(store.getState().error).toBe('Technical error — review logs: disk full');
    server.route(`PUT ${P}`, { json: {} });
    await act(store.getState());
    expect(server.sent('PUT', P).at(-1)?.body).toEqual(saved);
    expect(store.getState().currentStage).toBe(to);
  });

  it('the first characters visit without a synopsis stores no empty breakdown', async () => {
    const store = await opened({ stage: 'duration', synopses: [] });
    store.getState().goToStage('characters');
    await store.getState().confirmCharacters();
    expect(server.sent('PUT', P)).toEqual([]);
    expect(store.getState().currentStage).toBe('characters');
  });
});

describe('synopses', () => {
  it('"Regenerate All" keeps the choice on the same id in the new list, or clears it', async () => {
    const store = await opened({ selected_synopsis: syn(2) });
    server.route('POST /api/orbek/generate/synopses', { json: { synopses: [syn(2, 'new two'), syn(3)] } });
    await store.getState().generateSynopses();
    expect(store.getState().selectedSynopsis).toEqual(syn(2, 'new two'));
    server.route('POST /api/orbek/generate/synopses', { json: { synopses: [syn(7)] } });
    await store.getState().generateSynopses();
    expect(store.getState().selectedSynopsis).toBeNull();
    expect(server.sent('PUT', P).at(-1)?.body).toEqual({ selected_synopsis: null });
  });

  it('a reroll of the chosen card keeps its id and choice; the style request carries the new text', async () => {
    const store = await opened({ selected_synopsis: syn(1) });
    server.route('POST /api/orbek/generate/synopses', { json: { synopses: [{ ...syn(9), summary: 'rerolled' }] } });
    await store.getState().regenerateSingleSynopsis(0);
    expect(store.getState().selectedSynopsis).toMatchObject({ id: 1, summary: 'rerolled' });
    server.route('POST /api/orbek/generate/style', {
      json: { recommended_lora: 'k', recommended_name: 'K', reasoning: '', confidence: 0.5 },
    });
    await store.getState().generateStyle();
    expect(server.sent('POST', '/api/orbek/generate/style')[0].body).toMatchObject({
      synopsis: { id: 1, summary: 'rerolled' },
      concept_text: 'c',
    });
    expect(store.getState().currentStage).toBe('style');
  });
});

describe('runs', () => {
  const shots = [
    { shot_number: 1, image_prompt: '', recommended_duration: 3, image_url: '/a.png', video_mode: 'best' as const },
    { shot_number: 2, image_prompt: '', recommended_duration: 3 },
    { shot_number: 3, image_prompt: '', recommended_duration: 3, image_url: '/c.png' },
  ];

  it('"Generate All Videos" sends the shots it marks; with no picture nothing is marked', async () => {
    const store = await opened({ stage: 'motion-prompts', shots });
    await store.getState().generateAllVideos();
    expect(server.sent('POST', '/api/orbek/generate/videos')[0].body).toEqual({
      project_id: 'p1',
      shot_numbers: [1, 3],
      fps: 24,
      video_mode: 'fast',
      shot_video_modes: { '1': 'best', '3': 'fast' },
    });
    expect(store.getState().videoGeneratingShots).toEqual(new Set([1, 3]));
    expect(store.getState().currentStage).toBe('video-generation');

    const bare = await opened({ stage: 'motion-prompts', shots: [shots[1]] });
    await bare.getState().generateAllVideos();
    expect(bare.getState().videoGenerating).toBe(false);
    expect(server.sent('POST', '/api/orbek/generate/videos')).toHaveLength(1);
  });

  it('a failed image run leaves no shot marked and shows the worded error', async () => {
    const store = await opened({ stage: 'storyboard', shots });
    server.route('POST /api/orbek/generate/images', { status: 503, json: { detail: 'GPU busy' } });
    await store.getState().generateAllImages();
    expect([store.getState().generating, store.getState().generatingShots.size]).toEqual([false, 0]);
    expect(store.getState().error).toBe('Technical error — review logs: GPU busy');
  });

  it('a failed single video keeps the run flag while another shot is in flight', async () => {
    const store = await opened({ stage: 'video-generation', shots });
    await store.getState().generateShotVideo(1);
    server.route('POST /api/orbek/generate/videos', { status: 500, json: {} });
    await store.getState().generateShotVideo(3);
    expect(store.getState().videoGeneratingShots).toEqual(new Set([1]));
    expect(store.getState().videoGenerating).toBe(true);
  });
});

describe('characters after the style', () => {
  it('selects the library characters the synopsis names and starts the wizard for the rest', async () => {
    server.route('GET /api/orbek/characters', { json: { characters: [courier] } });
    const mayor = { ...courier, character_id: 'c2', name: 'Mayor', handle: '' };
    server.route('POST /api/orbek/characters', { json: mayor });
    server.route('POST /api/orbek/characters/c2/generate-refs', {
      json: { ...mayor, references: [{ type: 'front', url: '/f.png', shot_number: 1 }] },
    });
    const store = await opened({
      stage: 'style',
      selected_synopsis: syn(1),
      style_recommendation: { recommended_lora: 'k', recommended_name: 'K', reasoning: '', confidence: 1 },
    });
    await store.getState().confirmStyle('k', 'K');
    await vi.waitFor(() => expect(useCharacterStore.getState().characterWizard?.phase).toBe('review-front'));
    const s = useCharacterStore.getState();
    expect(s.characterWizard?.queue.map((e) => e.name)).toEqual(['Mayor']);
    expect(s.selectedCharacters).toEqual(new Set(['c1', 'c2']));
    expect(server.sent('POST', '/api/orbek/characters')[0].body).toMatchObject({ name: 'Mayor', description: 'tall', tags: [] });
    expect(server.sent('POST', '/api/orbek/characters/c2/generate-refs')[0].query.get('phase')).toBe('front');
  });
});

type Store = ReturnType<ReturnType<typeof createStoryboardStore>['getState']>;

describe('page and server in step', () => {
  it('after deleting a take the card shows the shot the server now holds, and its remaining takes', async () => {
    const store = await opened({
      stage: 'storyboard',
      shots: [{ shot_number: 1, image_prompt: 'p', recommended_duration: 3, image_url: '/a.png' }],
    });
    server.route(`GET ${P}`, {
      json: { ...base, stage: 'storyboard', shots: [{ shot_number: 1, image_prompt: 'p', recommended_duration: 3, image_url: null }] },
    });
    server.route(`GET /api/orbek/shots/p1/1/image-takes`, { json: { takes: [] } });
    store.setState({ imageTakes: new Map([[1, [{ take_id: 't1', image_url: '/a.png' }]]]) });
    await store.getState().deleteShotImageTake('t1', 1);
    expect(server.sent('DELETE', '/api/orbek/image-takes/t1')).toHaveLength(1);
    expect(store.getState().shots[0].image_url).toBeNull();
    expect(store.getState().imageTakes.get(1)).toEqual([]);
  });

  it('a duration the server refuses goes back to the stored one and says why', async () => {
    const store = await opened({ stage: 'storyboard', shots: [{ shot_number: 1, image_prompt: 'p', recommended_duration: 3 }] });
    server.route('PUT /api/orbek/projects/p1/shots/1/duration', { status: 400, json: { detail: 'duration must be between 0.1 and 600' } });
    await store.getState().updateShotDuration(1, 700);
    expect(store.getState().shots[0].recommended_duration).toBe(3);
    expect(store.getState().error).not.toBeNull();
  });

  it('pressing "+ New Project" twice makes one project', async () => {
    server.route('POST /api/orbek/projects', { json: { ...base, id: 'n', stage: 'concept' } });
    const store = createStoryboardStore();
    await Promise.all([store.getState().createProject(), store.getState().createProject()]);
    expect(server.sent('POST', '/api/orbek/projects')).toHaveLength(1);
  });

  it.each([
    ['answers', { json: [] }],
    ['fails', { status: 500, json: { detail: 'store busy' } }],
  ] as const)('a project made while the list loads stays open when the list %s late', async (_, reply) => {
    let answer: (reply: { status?: number; json: unknown }) => void = () => undefined;
    server.route('GET /api/orbek/projects', () => new Promise((done) => (answer = done)));
    server.route('POST /api/orbek/projects', { json: { ...base, id: 'n', stage: 'concept' } });
    const store = createStoryboardStore();
    const listing = store.getState().init();
    await store.getState().createProject();
    expect(store.getState().currentStage).toBe('concept');
    answer(reply);
    await listing;
    expect(store.getState().currentStage).toBe('concept');
    expect(store.getState().currentProject?.id).toBe('n');
  });

  it.each([
    [false, 'klein-9b'],
    [true, 'z-image'],
  ])('a new AI project with characters off %s starts on %s, so the concept can continue', async (skip, model) => {
    server.route('POST /api/orbek/projects', { json: { ...base, id: 'n', stage: 'concept' } });
    const store = createStoryboardStore();
    store.getState().setSkipCharacters(skip);
    await store.getState().createProject();
    expect(store.getState().imageModel).toBe(model);
  });
});
