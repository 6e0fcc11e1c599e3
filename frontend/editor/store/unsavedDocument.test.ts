import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerToastReceiver } from '../../shell/feedback/toast';
import { installFakeServer, type Answer } from '../../test/fakeServer';
import type { EditorDocument } from '../model';
import { V1, clip } from '../model/testing/fixtures';
import { createEditorStore } from './editorStore';
import { saveWhenLeaving } from './leaveSave';
import { setAsideMessage, unsavedDocumentKey, type UnsavedDocument } from './unsavedDocument';

const BASE = '/api/fiskarel';
const PROJECT = `${BASE}/projects/p1`;
const STAMP = '2026-12-17T10:00:00.000Z';

// About 150 bytes a clip: 600 of them take the document past what a keepalive request may carry.
const clips = (n: number, start = 0) => Array.from({ length: n }, (_, i) => clip(`c${i}`, V1, start + i, 1));

const kept = (): UnsavedDocument | null => JSON.parse(localStorage.getItem(unsavedDocumentKey) ?? 'null');

function openStore(n: number, put: Answer = { json: { id: 'p1', updated_at: '2026-12-17T10:00:05.000Z' } }) {
  const server = installFakeServer({ [`PUT ${PROJECT}`]: put });
  const { store } = createEditorStore();
  store.setState({ currentProjectId: 'p1', savedStamp: STAMP, clips: clips(n) });
  const stop = saveWhenLeaving(store);
  return { store, server, stop };
}

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('a change pending as the page goes away', () => {
  it.each([
    ['a small document goes with a request that outlives the page, and nothing is kept', 3, true, false],
    ['a document too large for one is sent plainly and kept on the machine', 600, false, true],
  ])('%s', async (_name, n, keepalive, keeps) => {
    const { store, server, stop } = openStore(n, () => new Promise(() => undefined)); // the page dies first
    store.getState().slideClip('c0', 0.5);
    window.dispatchEvent(new Event('pagehide'));
    await vi.advanceTimersByTimeAsync(0);
    const [save] = server.sent('PUT', PROJECT);
    expect(save.keepalive).toBe(keepalive);
    const sent = (save.body as { data: EditorDocument }).data;
    expect(sent.clips[0].startTime).toBe(0.5);
    expect(kept()).toEqual(keeps ? { projectId: 'p1', base: STAMP, data: sent } : null);
    stop();
  });

  it('drops the kept document once the page lives on and its save is answered', async () => {
    const { store, server, stop } = openStore(600);
    store.getState().slideClip('c0', 0.5);
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    await vi.advanceTimersByTimeAsync(0);
    expect(server.sent('PUT', PROJECT)).toHaveLength(1);
    expect(kept()).toBeNull();
    expect(store.getState()).toMatchObject({ isDirty: false, savedStamp: '2026-12-17T10:00:05.000Z' });
    Reflect.deleteProperty(document, 'visibilityState');
    stop();
  });
});

describe('the next opening of the editor', () => {
  const keptDocument = { version: 2, clips: clips(600, 10) } as unknown as EditorDocument;
  const serverProject = (updated_at: string, data: unknown = { clips: [] }) => ({ json: { id: 'p1', name: 'Film', updated_at, data } });

  function nextPage(project: Answer, entry: Partial<UnsavedDocument> = {}) {
    localStorage.setItem(unsavedDocumentKey, JSON.stringify({ projectId: 'p1', base: STAMP, data: keptDocument, ...entry }));
    const server = installFakeServer({
      [`GET ${PROJECT}`]: project,
      [`PUT ${PROJECT}`]: { json: { id: 'p1', updated_at: '2026-12-17T11:00:00.000Z' } },
      [`GET ${BASE}/projects`]: { json: { projects: [] } },
    });
    const toasts: string[] = [];
    const stopToasts = registerToastReceiver((message) => toasts.push(message));
    return { server, toasts, store: createEditorStore().store, stopToasts };
  }
  const steps = (server: ReturnType<typeof installFakeServer>) => server.all().map((r) => `${r.method} ${r.path}`);

  it.each([
    ['opening the project', (s: ReturnType<typeof createEditorStore>['store']) => s.getState().loadProject('p1'), `GET ${PROJECT}`],
    ['listing the projects', (s: ReturnType<typeof createEditorStore>['store']) => s.getState().init(), `GET ${BASE}/projects`],
  ])('sends the kept document as the save before %s reads, then drops it', async (_name, open, read) => {
    const { server, store, toasts, stopToasts } = nextPage(serverProject(STAMP));
    await open(store);
    expect(steps(server)).toEqual([`GET ${PROJECT}`, `PUT ${PROJECT}`, read]);
    const put = server.sent('PUT', PROJECT)[0];
    expect(put.body).toEqual({ data: keptDocument });
    expect(kept()).toBeNull();
    expect(toasts).toEqual([]);
    stopToasts();
  });

  it('never overwrites a copy saved since: it is set aside and said once', async () => {
    const { server, store, toasts, stopToasts } = nextPage(serverProject('2026-12-17T10:30:00.000Z'));
    await store.getState().loadProject('p1');
    await store.getState().loadProject('p1');
    expect(server.sent('PUT', PROJECT)).toHaveLength(0);
    expect(kept()).toMatchObject({ data: keptDocument, setAside: true });
    expect(toasts).toEqual([setAsideMessage('Film')]);
    expect(store.getState().savedStamp).toBe('2026-12-17T10:30:00.000Z');
    stopToasts();
  });

  it.each([
    ['the server already has it', serverProject('2026-12-17T10:30:00.000Z', keptDocument), {}, null],
    ['the project was deleted', { status: 404, json: { detail: 'Project not found' } }, {}, null],
    ['it is kept for another project', serverProject(STAMP), { projectId: 'p2' }, 'p2'],
  ])('sends nothing when %s', async (_name, project, entry, left) => {
    const { server, store, toasts, stopToasts } = nextPage(project, entry);
    await store.getState().loadProject('p1');
    expect(server.sent('PUT', PROJECT)).toHaveLength(0);
    expect(kept()?.projectId ?? null).toBe(left);
    expect(toasts).toEqual([]);
    stopToasts();
  });

  it('keeps it for the next opening while the server cannot be reached', async () => {
    const { server, store, stopToasts } = nextPage({ status: 503, json: { detail: 'starting' } });
    await store.getState().init();
    expect(server.sent('PUT', PROJECT)).toHaveLength(0);
    expect(kept()).toMatchObject({ projectId: 'p1', base: STAMP });
    stopToasts();
  });
});
