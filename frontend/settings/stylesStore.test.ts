import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogueStyle, InstalledStyle } from '../shell/api/types';
import { useQueueStore, useSettingsStore } from '../shell/stores';
import { installFakeServer, type FakeServer } from '../test/fakeServer';
import { TOKEN_HINT_DOWNLOAD } from './model/catalogue';
import { createStylesStore } from './stylesStore';

const result = (id: number, name = `Style ${id}`, extra: Partial<CatalogueStyle> = {}): CatalogueStyle => ({
  id,
  name,
  creator: 'maker',
  download_url: `https://example.invalid/dl/${id}`,
  civitai_url: `https://example.invalid/models/${id}`,
  base_model: 'Flux.1 D',
  thumbnail_url: `/api/civitai/thumbnails/${id}-0.png`,
  trigger_words: ['ink'],
  ...extra,
});

const INK: InstalledStyle = { key: 'custom_ink_style_', name: 'Ink Style!', civitai_id: 7, strength: 1 };

let server: FakeServer;
let installed: InstalledStyle[];
const alert = vi.fn();

/** A catalogue of 30 results, 12 a page, paged by an offset cursor. */
function catalogue(request: { query: URLSearchParams }) {
  const all = Array.from({ length: 30 }, (_, i) => result(i + 1, `${request.query.get('q') || 'Any'} ${i + 1}`));
  const start = Number(request.query.get('cursor') || 0);
  const more = start + 12 < all.length;
  return { json: { results: all.slice(start, start + 12), totalCount: 30, hasMore: more, nextCursor: more ? String(start + 12) : '' } };
}

beforeEach(() => {
  installed = [INK];
  alert.mockReset();
  server = installFakeServer({
    'GET /api/civitai/installed': () => ({ json: { items: installed } }),
    'GET /api/civitai/search': catalogue,
    'POST /api/civitai/download': { json: { ok: true } },
    'DELETE /api/civitai/installed/custom_ink_style_': { json: { ok: true } },
    'PATCH /api/civitai/installed/custom_ink_style_/name': { json: { ok: true } },
    'PATCH /api/civitai/installed/custom_ink_style_/strength': { json: { ok: true } },
    'GET /api/styles': { json: { styles: [{ key: 'custom_ink_style_', name: 'Ink Style!', category: 'Custom' }] } },
  });
});

afterEach(() => vi.unstubAllGlobals());

const sent = () => server.all().filter((r) => r.path !== '/api/styles' && r.path !== '/api/civitai/installed');

describe('what the view sends', () => {
  it.each([
    [
      'a search, with the NSFW setting as it is at the call',
      async (store: ReturnType<typeof createStylesStore>) => {
        useSettingsStore.getState().setShowNsfw(true);
        await store.getState().search('ink wash', 'Newest');
      },
      { method: 'GET', url: 'http://localhost:8000/api/civitai/search?q=ink+wash&cursor=&sort=Newest&nsfw=true' },
    ],
    [
      'a download, with every field of the result and the dialog strength',
      (store: ReturnType<typeof createStylesStore>) =>
        store.getState().download(result(9, 'Neon', { sample_images: [{ url: '/s.png', prompt: 'p' }], description: '<b>x</b>' }), 0.75),
      {
        method: 'POST',
        path: '/api/civitai/download',
        body: {
          download_url: 'https://example.invalid/dl/9',
          name: 'Neon',
          trigger_words: ['ink'],
          strength: 0.75,
          civitai_id: 9,
          civitai_url: 'https://example.invalid/models/9',
          base_model: 'Flux.1 D',
          thumbnail_url: '/api/civitai/thumbnails/9-0.png',
          sample_images: [{ url: '/s.png', prompt: 'p' }],
          description: '<b>x</b>',
        },
      },
    ],
    [
      'a download of a result without samples or description',
      (store: ReturnType<typeof createStylesStore>) => store.getState().download(result(3), 1),
      { method: 'POST', path: '/api/civitai/download', body: expect.objectContaining({ sample_images: [], description: '' }) },
    ],
    [
      'a removal',
      (store: ReturnType<typeof createStylesStore>) => store.getState().remove('custom_ink_style_'),
      { method: 'DELETE', path: '/api/civitai/installed/custom_ink_style_', body: undefined },
    ],
    [
      'a rename, trimmed',
      (store: ReturnType<typeof createStylesStore>) => store.getState().rename('custom_ink_style_', '  Ink Wash '),
      { method: 'PATCH', path: '/api/civitai/installed/custom_ink_style_/name', body: { name: 'Ink Wash' } },
    ],
    [
      'a strength',
      (store: ReturnType<typeof createStylesStore>) => store.getState().setStrength('custom_ink_style_', 1.35),
      { method: 'PATCH', path: '/api/civitai/installed/custom_ink_style_/strength', body: { strength: 1.35 } },
    ],
  ])('%s', async (_, action, request) => {
    const store = createStylesStore(alert);
    await action(store);
    expect(sent()).toEqual([expect.objectContaining(request)]);
  });

  it('a rename to spaces sends nothing', async () => {
    const store = createStylesStore(alert);
    await store.getState().rename('custom_ink_style_', '   ');
    expect(sent()).toEqual([]);
  });
});

describe('catalogue paging', () => {
  it('pages by cursor with the query that was searched, not unsent edits of the field', async () => {
    const store = createStylesStore(alert);
    store.getState().setQuery('ink');
    await store.getState().search('ink', 'Most Downloaded');
    store.getState().setQuery('neon');
    await store.getState().loadMore();
    await store.getState().loadMore();
    const searches = server.sent('GET', '/api/civitai/search').map((r) => [r.query.get('q'), r.query.get('cursor')]);
    expect(searches).toEqual([
      ['ink', ''],
      ['ink', '12'],
      ['ink', '24'],
    ]);
    const { listing } = store.getState();
    expect(listing.results).toHaveLength(30);
    expect(listing).toMatchObject({ hasMore: false, cursor: '', totalCount: 30 });
    await store.getState().loadMore();
    expect(server.sent('GET', '/api/civitai/search')).toHaveLength(3);
  });

  it('a sort change searches afresh from the first page with the field text', async () => {
    const store = createStylesStore(alert);
    await store.getState().search('', 'Most Downloaded');
    await store.getState().loadMore();
    store.getState().setQuery('dune');
    await store.getState().setSort('Highest Rated');
    const last = server.sent('GET', '/api/civitai/search').at(-1)!;
    expect([last.query.get('q'), last.query.get('cursor'), last.query.get('sort')]).toEqual(['dune', '', 'Highest Rated']);
    expect(store.getState().listing.results.map((r) => r.name)[0]).toBe('dune 1');
    expect(store.getState().listing.results).toHaveLength(12);
  });

  it('an earlier answer arriving after a later search is dropped', async () => {
    let release: (value: unknown) => void = () => undefined;
    server.route('GET /api/civitai/search', async (request) => {
      if (request.query.get('sort') === 'Newest') await new Promise((done) => (release = done));
      return catalogue(request);
    });
    const store = createStylesStore(alert);
    const slow = store.getState().setSort('Newest');
    store.getState().setQuery('ember');
    await store.getState().setSort('Highest Rated');
    release(undefined);
    await slow;
    expect(store.getState().listing.results[0].name).toBe('ember 1');
    expect(store.getState().searching).toBe(false);
  });

  it('a failed search empties the list and its count', async () => {
    const store = createStylesStore(alert);
    await store.getState().search('', 'Most Downloaded');
    server.route('GET /api/civitai/search', { status: 500, json: {} });
    await store.getState().search('x', 'Most Downloaded');
    expect(store.getState().listing).toEqual({ results: [], totalCount: 0, hasMore: false, cursor: '', error: 'Request failed (500)' });
  });
});

describe('download and removal', () => {
  const failingRefresh = () => server.route('GET /api/styles', { status: 500, json: { detail: 'styles offline' } });

  it.each([
    ['works', () => undefined],
    ['works while the style list cannot be refreshed', failingRefresh],
  ])('a download that %s marks the result installed and raises no alert', async (_, arrange) => {
    arrange();
    const store = createStylesStore(alert);
    await store.getState().search('', 'Most Downloaded');
    const target = store.getState().listing.results[2];
    store.getState().openCatalogueDetail(target);
    installed = [INK, { key: 'custom_x', name: target.name, civitai_id: target.id, strength: 1 }];
    await store.getState().download(target, 1);
    await vi.waitFor(() => expect(server.sent('GET', '/api/styles')).toHaveLength(1));
    expect(alert).not.toHaveBeenCalled();
    expect(store.getState().listing.results[2].installed).toBe(true);
    expect(store.getState().installed).toHaveLength(2);
    expect(store.getState().catalogueDetail).toBeNull();
    expect(store.getState().downloading.size).toBe(0);
  });

  it.each([
    [{ status: 401, json: {} }, TOKEN_HINT_DOWNLOAD],
    [{ status: 403, json: { detail: 'Unauthorized' } }, TOKEN_HINT_DOWNLOAD],
    [{ status: 500, json: { detail: 'Disk full' } }, 'Disk full'],
  ])('a refused download %o alerts "%s" and the card returns to Download', async (reply, message) => {
    server.route('POST /api/civitai/download', reply);
    const store = createStylesStore(alert);
    await store.getState().search('', 'Most Downloaded');
    await store.getState().download(store.getState().listing.results[0], 1);
    expect(alert).toHaveBeenCalledWith(message);
    expect(store.getState().downloading.size).toBe(0);
    expect(store.getState().listing.results[0].installed).toBe(false);
    expect(server.sent('GET', '/api/styles')).toHaveLength(0);
  });

  it('the download shows as running until its answer', async () => {
    let release: (value: unknown) => void = () => undefined;
    server.route('POST /api/civitai/download', async () => {
      await new Promise((done) => (release = done));
      return { json: { ok: true } };
    });
    const store = createStylesStore(alert);
    const running = store.getState().download(result(5), 1);
    expect(store.getState().downloading.has(5)).toBe(true);
    release(undefined);
    await running;
    expect(store.getState().downloading.has(5)).toBe(false);
  });

  it.each([
    ['works', () => undefined],
    ['works while the style list cannot be refreshed', failingRefresh],
  ])('a removal that %s unmarks every result of that key, without an alert', async (_, arrange) => {
    arrange();
    server.route('GET /api/civitai/search', {
      json: {
        results: [
          result(7, 'Ink Style!', { installed: true }),
          result(8, 'ink style?', { installed: true }),
          result(9, 'Ink', { installed: true }),
        ],
      },
    });
    const store = createStylesStore(alert);
    await store.getState().loadInstalled();
    await store.getState().search('', 'Most Downloaded');
    installed = [];
    await store.getState().remove('custom_ink_style_');
    await vi.waitFor(() => expect(server.sent('GET', '/api/styles')).toHaveLength(1));
    expect(alert).not.toHaveBeenCalled();
    expect(store.getState().listing.results.map((r) => r.installed)).toEqual([false, false, true]);
    expect(store.getState().installed).toEqual([]);
  });

  it('a refused removal alerts and keeps the lists', async () => {
    server.route('DELETE /api/civitai/installed/custom_ink_style_', { status: 404, json: { detail: 'No such installed style' } });
    const store = createStylesStore(alert);
    await store.getState().loadInstalled();
    await store.getState().remove('custom_ink_style_');
    expect(alert).toHaveBeenCalledWith('No such installed style');
    expect(store.getState().installed).toEqual([INK]);
  });

  it('refreshes the style list of the image model the Imagine panel shows', async () => {
    useSettingsStore.getState().setImageModel('klein-9b');
    const store = createStylesStore(alert);
    await store.getState().setStrength('custom_ink_style_', 0.5);
    await vi.waitFor(() => expect(server.sent('GET', '/api/styles')).toHaveLength(1));
    expect(server.sent('GET', '/api/styles')[0].query.get('model')).toBe('klein-9b');
    await vi.waitFor(() => expect(useQueueStore.getState().styles.map((s) => s.key)).toEqual(['custom_ink_style_']));
  });
});
