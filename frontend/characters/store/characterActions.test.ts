import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeServer, type FakeServer, type Reply } from '../../test/fakeServer';
import type { Character } from '../records';
import { createCharacterStore } from '../characterStore';

const char = (id: string, extra: Partial<Character> = {}): Character => ({
  character_id: id,
  name: id,
  description: '',
  tags: [],
  style: 'realistic',
  handle: id,
  references: [],
  ...extra,
});

/** Answers that wait until the test lets them go. */
function gate() {
  const waiting: Array<() => void> = [];
  return {
    answer: (reply: Reply) => () => new Promise<Reply>((resolve) => waiting.push(() => resolve(reply))),
    release: async () => {
      waiting.shift()?.();
      await vi.waitFor(() => undefined);
    },
    get count() {
      return waiting.length;
    },
  };
}

let server: FakeServer;
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  server = installFakeServer({}, { json: {} });
});

const refsPosted = () =>
  server.requests
    .filter((r) => r.path.endsWith('/generate-refs'))
    .map((r) => r.path.split('/')[4] + r.url.slice(r.url.indexOf('/generate-refs') + 14));

describe('reference set generations', () => {
  it('one runs at a time; every way of starting one lets the waiting ones run after it', async () => {
    const g = gate();
    for (const id of ['a', 'b', 'c']) server.route(`POST /api/orbek/characters/${id}/generate-refs`, g.answer({ json: char(id) }));
    server.route('POST /api/orbek/characters/a/propagate-edit', g.answer({ json: { character: char('a') } }));
    const store = createCharacterStore();
    store.setState({ characters: [char('a'), char('b'), char('c')] });
    const s = store.getState();

    void s.propagateEdit('a', 'hat', 1, [2]);
    void s.generateCharacterRefs('b');
    void s.generateCharacterRefs('c', 'front');
    void s.generateCharacterRefs('b');
    expect(store.getState().characterGenerating).toBe('a');
    expect(store.getState().characterGenQueue).toEqual(['b', 'c']);

    await g.release();
    await vi.waitFor(() => expect(store.getState().characterGenerating).toBe('b'));
    server.route('POST /api/orbek/characters/b/generate-refs', { status: 500, json: {} });
    await g.release();
    await vi.waitFor(() => expect(store.getState().characterGenerating).toBe('c'));
    await g.release();
    await vi.waitFor(() => expect(store.getState().characterGenerating).toBeNull());
    expect(store.getState().characterGenQueue).toEqual([]);
    expect(refsPosted()).toEqual(['b', 'c?phase=front']);
  });
});

describe('the synopsis wizard', () => {
  it('a failed front goes back to the review with Retry; Retry runs it again', async () => {
    server.route('POST /api/orbek/characters', { json: char('m', { name: 'Mayor' }) });
    server.route('POST /api/orbek/characters/m/generate-refs', { status: 500, json: { detail: 'out of memory' } });
    const store = createCharacterStore();
    store.setState({
      characterWizard: {
        queue: [{ name: 'Mayor', visual_description: '' }],
        currentIndex: 0,
        currentCharId: null,
        phase: 'generating-front',
      },
    });
    await store.getState()._wizardProcessCurrent();
    expect(store.getState().characterWizard).toMatchObject({ phase: 'review-front', failed: 'front', currentCharId: 'm' });
    expect(store.getState().error).not.toBeNull();
    // Without a description the name describes the character.
    expect(server.sent('POST', '/api/orbek/characters')[0].body).toMatchObject({ name: 'Mayor', description: 'Mayor' });

    server.route('POST /api/orbek/characters/m/generate-refs', {
      json: char('m', { references: [{ type: 'front', url: '/f', shot_number: 1 }] }),
    });
    await store.getState().wizardRetry();
    expect(store.getState().characterWizard).toMatchObject({ phase: 'review-front' });
    expect(store.getState().characterWizard?.failed).toBeUndefined();
    await store.getState().wizardSkip();
    expect(store.getState().characterWizard?.phase).toBe('done');
    expect(store.getState().selectedCharacters).toEqual(new Set(['m']));
  });

  it('a failed creation moves on to the next entry', async () => {
    let n = 0;
    server.route('POST /api/orbek/characters', () => (++n === 1 ? { status: 500, json: {} } : { json: char('two') }));
    server.route('POST /api/orbek/characters/two/generate-refs', { json: char('two') });
    const store = createCharacterStore();
    const queue = [
      { name: 'One', visual_description: 'a' },
      { name: 'Two', visual_description: 'b' },
    ];
    store.setState({ characterWizard: { queue, currentIndex: 0, currentCharId: null, phase: 'generating-front' } });
    await store.getState()._wizardProcessCurrent();
    expect(store.getState().characterWizard).toMatchObject({ currentIndex: 1, currentCharId: 'two', phase: 'review-front' });
  });
});

describe('photo upload', () => {
  const photo = new Blob([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], { type: 'image/png' });

  it('a failed upload closes the review, says why and reports failure to the form', async () => {
    server.route('POST /api/orbek/characters/from-upload', { status: 413, json: { detail: 'Picture too large' } });
    const store = createCharacterStore();
    expect(await store.getState().createCharacterFromUpload(photo, 'Ann', 'back', 'anime', {})).toBe(false);
    expect([store.getState().characterWizard, store.getState().loading]).toEqual([null, false]);
    expect(store.getState().error).not.toBeNull();
  });

  it('the review approves the description, then the angles come from the uploaded one', async () => {
    server.route('POST /api/orbek/characters/from-upload', { json: { character_id: 'u', description: 'written' } });
    server.route('GET /api/orbek/characters', { json: { characters: [char('u')] } });
    server.route('PUT /api/orbek/characters/u', { json: char('u', { description: 'edited' }) });
    server.route('POST /api/orbek/characters/u/generate-refs', { json: char('u', { description: 'edited' }) });
    const store = createCharacterStore();
    expect(await store.getState().createCharacterFromUpload(photo, 'Ann', 'back', 'anime', {})).toBe(true);
    expect(server.sent('POST', '/api/orbek/characters/from-upload')[0].body).toEqual({
      image: 'iVBORw==',
      name: 'Ann',
      angle_type: 'back',
      style: 'anime',
    });
    expect(store.getState().characterWizard).toMatchObject({ phase: 'upload-review-description', vlmDescription: 'written' });
    await store.getState().wizardApproveDescription('edited');
    expect(store.getState().characterWizard).toBeNull();
    expect(refsPosted()).toEqual(['u?phase=angles&anchor_type=back']);
    expect(store.getState().characters[0].description).toBe('edited');
  });
});
