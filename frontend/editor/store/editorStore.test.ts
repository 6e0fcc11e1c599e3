import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeServer, type FakeServer } from '../../test/fakeServer';
import { defaultSubtitleStyle, type EditorDocument } from '../model';
import { A1, V1, V2, clip, linked } from '../model/testing/fixtures';
import { createEditorStore } from './editorStore';
import type { EditorState } from './editorState';
import { saveWhenLeaving } from './leaveSave';
import { finishSavesWhenWindowCloses, registerPendingSaves, WINDOW_CLOSING_EVENT } from '../../shell/stores/pendingSaves';

const BASE = '/api/fiskarel';
const SRT = '1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nthere\r\n';

type Store = ReturnType<typeof createEditorStore>['store'];

/** A store with project p1 open on a small timeline, and a server that accepts everything. */
function openStore(routes: Parameters<typeof installFakeServer>[0] = {}): {
  store: Store;
  server: FakeServer;
  finish: () => Promise<void>;
} {
  const server = installFakeServer({ [`PUT ${BASE}/projects/p1`]: { json: { id: 'p1' } }, ...routes });
  const { store, finish } = createEditorStore();
  store.setState({
    currentProjectId: 'p1',
    clips: [...linked(clip('v', V1, 0, 4), clip('a', A1, 0, 4)), clip('w', V2, 4, 2)],
  });
  return { store, server, finish };
}

const saves = (server: FakeServer, id = 'p1') => server.sent('PUT', `${BASE}/projects/${id}`);
const savedDocument = (server: FakeServer, n: number) => (saves(server)[n].body as { data: EditorDocument }).data;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('automatic saving', () => {
  it('saves the whole document once, 2 s after the last of several changes', async () => {
    const { store, server } = openStore();
    store.getState().slideClip('w', 1);
    await vi.advanceTimersByTimeAsync(1500);
    store.getState().slideClip('w', 1);
    await vi.advanceTimersByTimeAsync(1999);
    expect(saves(server)).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(saves(server)).toHaveLength(1);
    expect(saves(server)[0].body).not.toHaveProperty('name');
    expect(savedDocument(server, 0).clips.find((c) => c.id === 'w')?.startTime).toBe(6);
    expect(store.getState()).toMatchObject({ isDirty: false, lastSavedAt: expect.any(Number) });
  });

  it('saves an edit made while a save is running after that save, with the edit in it', async () => {
    let finishFirst!: () => void;
    const { store, server } = openStore({
      [`PUT ${BASE}/projects/p1`]: () =>
        saves(server).length === 1 ? new Promise((done) => (finishFirst = () => done({ json: {} }))) : { json: {} },
    });
    store.getState().slideClip('w', 1);
    await vi.advanceTimersByTimeAsync(2000);
    expect(saves(server)).toHaveLength(1);

    store.getState().trimClipEnd('w', 9);
    await vi.advanceTimersByTimeAsync(2000);
    // The second save waits for the first: never two at once.
    expect(saves(server)).toHaveLength(1);
    finishFirst();
    await vi.advanceTimersByTimeAsync(0);
    expect(saves(server)).toHaveLength(2);
    expect(savedDocument(server, 1).clips.find((c) => c.id === 'w')?.duration).toBe(4);
    expect(store.getState().isDirty).toBe(false);
  });

  it('keeps the mark when the answer comes after a newer change, until that change is saved', async () => {
    let finish!: () => void;
    const { store, server } = openStore({
      [`PUT ${BASE}/projects/p1`]: () => new Promise((done) => (finish = () => done({ json: {} }))),
    });
    store.getState().slideClip('w', 1);
    const explicit = store.getState().saveProject();
    await vi.advanceTimersByTimeAsync(0);
    store.getState().slideClip('w', 1);
    finish();
    await explicit;
    expect(store.getState().isDirty).toBe(true);
    await vi.advanceTimersByTimeAsync(2000);
    finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(saves(server)).toHaveLength(2);
    expect(store.getState().isDirty).toBe(false);
  });

  it('a failed save stays dirty, says so on the console, and the next change tries again', async () => {
    const { store, server } = openStore({ [`PUT ${BASE}/projects/p1`]: { status: 500, json: { detail: 'disk full' } } });
    store.getState().slideClip('w', 1);
    await vi.advanceTimersByTimeAsync(2000);
    expect(store.getState().isDirty).toBe(true);
    expect(console.error).toHaveBeenCalledWith('Failed to save project:', expect.objectContaining({ message: 'disk full' }));
    server.route(`PUT ${BASE}/projects/p1`, { json: {} });
    store.getState().slideClip('w', 1);
    await vi.advanceTimersByTimeAsync(2000);
    expect(saves(server)).toHaveLength(2);
    expect(store.getState().isDirty).toBe(false);
  });

  it('sends nothing without an open project or without changes', async () => {
    const { store, server } = openStore();
    await store.getState().saveProject();
    store.setState({ currentProjectId: null });
    store.getState().slideClip('w', 1);
    await vi.advanceTimersByTimeAsync(2000);
    await store.getState().saveProject();
    expect(server.all()).toHaveLength(0);
  });
});

describe('leaving the page or the project', () => {
  it.each([
    [
      'the page is hidden',
      (win: Window) => {
        Object.defineProperty(win.document, 'visibilityState', { value: 'hidden', configurable: true });
        win.document.dispatchEvent(new Event('visibilitychange'));
      },
    ],
    ['the page goes away', (win: Window) => win.dispatchEvent(new Event('pagehide'))],
  ])('a pending change is written at once, with a request that outlives the page, when %s', async (_name, leave) => {
    const { store, server } = openStore();
    const stop = saveWhenLeaving(store);
    store.getState().slideClip('w', 1);
    leave(window);
    await vi.advanceTimersByTimeAsync(0);
    expect(saves(server)).toHaveLength(1);
    expect(saves(server)[0].keepalive).toBe(true);
    expect(savedDocument(server, 0).clips.find((c) => c.id === 'w')?.startTime).toBe(5);
    expect(store.getState().isDirty).toBe(false);
    stop();
    Reflect.deleteProperty(window.document, 'visibilityState');
  });

  it('the closing window gets the pending change and the save under way, each to its answer', async () => {
    const answers: (() => void)[] = [];
    const { store, server, finish } = openStore({
      [`PUT ${BASE}/projects/p1`]: () => new Promise((done) => answers.push(() => done({ json: {} }))),
    });
    const stop = finishSavesWhenWindowCloses(window);
    const unregister = registerPendingSaves(finish);
    store.getState().slideClip('w', 1);
    await vi.advanceTimersByTimeAsync(2000); // its save is under way
    store.getState().slideClip('w', 1); // and this one waits for its delay

    const waits: Promise<unknown>[] = [];
    window.dispatchEvent(new CustomEvent(WINDOW_CLOSING_EVENT, { detail: { waitUntil: (p: Promise<unknown>) => waits.push(p) } }));
    let finished = false;
    void Promise.all(waits).then(() => (finished = true));
    answers[0]();
    await vi.advanceTimersByTimeAsync(0);
    // Sent at once, not 2 s later, and the window still waits for its answer.
    expect(saves(server)).toHaveLength(2);
    expect(savedDocument(server, 1).clips.find((c) => c.id === 'w')?.startTime).toBe(6);
    expect(finished).toBe(false);
    answers[1]();
    await vi.advanceTimersByTimeAsync(0);
    expect(finished).toBe(true);
    expect(store.getState().isDirty).toBe(false);
    unregister();
    stop();
  });

  it('the closing window retries a change whose earlier save failed', async () => {
    const { store, server, finish } = openStore({ [`PUT ${BASE}/projects/p1`]: { status: 500, json: { detail: 'disk full' } } });
    store.getState().slideClip('w', 1);
    await vi.advanceTimersByTimeAsync(2000);
    server.route(`PUT ${BASE}/projects/p1`, { json: {} });
    await finish();
    expect(saves(server)).toHaveLength(2);
    expect(store.getState().isDirty).toBe(false);
  });

  it('nothing is sent when nothing is pending', async () => {
    const { store, server } = openStore();
    const stop = saveWhenLeaving(store);
    window.dispatchEvent(new Event('pagehide'));
    await vi.advanceTimersByTimeAsync(0);
    expect(saves(server)).toHaveLength(0);
    stop();
  });

  it('going back to the list saves first; a failed save keeps the project open', async () => {
    let refuse = true;
    const { store, server } = openStore({
      [`PUT ${BASE}/projects/p1`]: () => (refuse ? { status: 500, json: { detail: 'disk full' } } : { json: {} }),
      [`GET ${BASE}/projects`]: { json: { projects: [{ id: 'p1', name: 'Film', updated_at: '' }] } },
    });
    store.getState().slideClip('w', 1);
    await expect(store.getState().closeProject()).resolves.toBe(false);
    expect(store.getState()).toMatchObject({ currentProjectId: 'p1', isDirty: true });
    refuse = false;
    await expect(store.getState().closeProject()).resolves.toBe(true);
    expect(saves(server)).toHaveLength(2);
    expect(savedDocument(server, 1).clips.find((c) => c.id === 'w')?.startTime).toBe(5);
    expect(store.getState()).toMatchObject({ currentProjectId: null, clips: [], projects: [{ id: 'p1' }] });
  });
});

describe('which actions snapshot and which mark the document', () => {
  const media = { path: '/srv/new.mp4', type: 'video', duration: 2 };
  // action, undo steps it adds, whether it marks the document dirty
  it.each<[string, (s: EditorState) => unknown, number, boolean]>([
    ['addClip', (s) => s.addClip({ ...clip('x', V2, 9, 1) }), 1, true],
    ['placing a video with its sound', (s) => s.addClipFromAsset(media, 'V1', 8), 2, true],
    ['placing a video on an audio track', (s) => s.addClipFromAsset(media, 'A1', 8), 0, false],
    ['removeClip', (s) => s.removeClip('w'), 1, true],
    ['updateClip', (s) => s.updateClip('w', { opacity: 50 }), 0, true],
    ['moveClip', (s) => s.moveClip('w', 7, V2), 0, true],
    ['trimClipStart', (s) => s.trimClipStart('w', 4.5), 0, true],
    ['splitClip inside', (s) => s.splitClip('w', 5), 1, true],
    ['splitClip at the end', (s) => s.splitClip('w', 6), 0, false],
    ['slipClip', (s) => s.slipClip('w', 1), 0, true],
    ['rippleDelete', (s) => s.rippleDelete(['v']), 1, true],
    ['duplicateClips', (s) => s.duplicateClips(['w']), 1, true],
    ['setTransition', (s) => s.setTransition('w', 'in', { type: 'cross-dissolve', duration: 1 }), 1, true],
    ['selectClip', (s) => s.selectClip('w'), 0, false],
    ['addTrack', (s) => s.addTrack('audio'), 0, true],
    ['setTrackMuted', (s) => s.setTrackMuted('A1', true), 0, true],
    ['setTrackLocked', (s) => s.setTrackLocked('A1', true), 0, false],
    ['addTakeToAsset', (s) => s.addTakeToAsset('none', { url: 'u', path: 'p' }), 0, true],
  ])('%s', (_name, act, steps, dirty) => {
    const { store } = openStore();
    act(store.getState());
    expect(store.getState().undoStack).toHaveLength(steps);
    expect(store.getState().isDirty).toBe(dirty);
  });

  it('pastes at the playhead as one step, and a cut ripples the selection away', () => {
    const { store } = openStore();
    const s = () => store.getState();
    s().selectClip('w');
    s().cutClips();
    expect(s().clips.map((c) => c.id)).toEqual(['v', 'a']);
    s().setPlayheadPosition(10);
    s().pasteClips();
    expect(s().clips.at(-1)).toMatchObject({ startTime: 10, trackIndex: V2 });
    expect(s().undoStack).toHaveLength(2);
  });
});

describe('undo and redo', () => {
  it('steps a placed video back one clip at a time and leaves no selection naming a missing clip', () => {
    const { store } = openStore();
    const s = () => store.getState();
    const id = s().addClipFromAsset({ path: '/srv/new.mp4', type: 'video' }, 'V1', 8);
    s().selectClip(id);
    expect(s().selectedClipIds.size).toBe(2);
    s().undo();
    expect(s().clips).toHaveLength(4);
    expect([...s().selectedClipIds]).toEqual([id]);
    expect(s().inspectedClipId).toBe(id);
    s().undo();
    expect(s().clips).toHaveLength(3);
    expect(s().selectedClipIds.size).toBe(0);
    expect(s().inspectedClipId).toBeNull();
    s().redo();
    s().redo();
    expect(s().clips).toHaveLength(5);
    expect(s().isDirty).toBe(true);
  });

  it('an edit after an undo drops the redo steps', () => {
    const { store } = openStore();
    const s = () => store.getState();
    s().removeClip('w');
    s().undo();
    s().removeClip('v');
    s().redo();
    expect(s().clips.map((c) => c.id)).toEqual(['a', 'w']);
  });
});

describe('importing SRT', () => {
  it('replaces the subtitles as one undo step and saves them 2 s later', async () => {
    const { store, server } = openStore();
    store.setState({ subtitles: [{ id: 'old', start: 0, end: 1, text: 'old' }] });
    expect(store.getState().importSrt(SRT)).toBe(2);
    expect(store.getState().subtitles.map((sub) => [sub.start, sub.end, sub.text])).toEqual([
      [1, 2.5, 'Hello'],
      [3, 4, 'there'],
    ]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(savedDocument(server, 0).subtitles.map((sub) => sub.text)).toEqual(['Hello', 'there']);
    store.getState().undo();
    expect(store.getState().subtitles.map((sub) => sub.id)).toEqual(['old']);
  });

  it('a file without a valid cue changes nothing', async () => {
    const { store, server } = openStore();
    expect(store.getState().importSrt('1\n0:00:01,000 --> 0:00:02,000\nbad hours\n')).toBe(0);
    await vi.advanceTimersByTimeAsync(2000);
    expect(store.getState()).toMatchObject({ subtitles: [], undoStack: [], isDirty: false });
    expect(server.all()).toHaveLength(0);
  });
});

describe('switching projects', () => {
  const stored = {
    id: 'p2',
    name: 'Two',
    updated_at: '2026-01-01T00:00:00Z',
    data: { tracks: [], clips: [clip('z', V1, 0, 3)], assets: [], subtitles: [] },
  };

  /** p1 open with every kind of state a project leaves behind. */
  function busyStore(routes: Parameters<typeof installFakeServer>[0] = {}) {
    const opened = openStore({
      [`POST ${BASE}/projects`]: { json: { id: 'p3', name: 'Untitled', updated_at: '2026-01-02T00:00:00Z', data: null } },
      [`GET ${BASE}/projects/p2`]: { json: stored },
      [`DELETE ${BASE}/projects/p1`]: { json: {} },
      ...routes,
    });
    const s = opened.store.getState();
    s.importSrt(SRT);
    s.selectClip('v');
    s.setPlayheadPosition(3);
    opened.store.setState({
      subtitleStyle: { ...defaultSubtitleStyle, fontSize: 40 },
      duckingSettings: { target_db: -6, attack_ms: 1, release_ms: 2 },
      projects: [{ id: 'p1', name: 'One', updated_at: '' }],
      editorMode: 'ship',
    });
    return opened;
  }

  const leftovers = (s: EditorState) => ({
    subtitles: s.subtitles,
    subtitleStyle: s.subtitleStyle,
    duckingSettings: s.duckingSettings,
    undo: s.undoStack.length + s.redoStack.length,
    dirty: s.isDirty,
    selected: s.selectedClipIds.size,
    inspected: s.inspectedClipId,
    playhead: s.playheadPosition,
    mode: s.editorMode,
  });
  const clean = {
    subtitles: [],
    subtitleStyle: { ...defaultSubtitleStyle },
    duckingSettings: { target_db: -18, attack_ms: 200, release_ms: 500 },
    undo: 0,
    dirty: false,
    selected: 0,
    inspected: null,
    playhead: 0,
    mode: 'edit',
  };

  it.each<[string, (s: EditorState) => Promise<void>, string | null, string[]]>([
    ['creating a project', (s) => s.createProject('Untitled'), 'p3', []],
    ['deleting the open project', (s) => s.deleteProject('p1'), null, []],
    // A stored document without its own style opens with the default one, not the held one.
    ['opening another project', (s) => s.loadProject('p2'), 'p2', ['z']],
  ])('%s leaves nothing of the old project', async (_name, act, current, clipIds) => {
    const { store } = busyStore({ [`GET ${BASE}/projects/p2`]: { json: { ...stored, data: { ...stored.data, subtitles: [] } } } });
    await act(store.getState());
    const s = store.getState();
    expect(s.currentProjectId).toBe(current);
    expect(s.clips.map((c) => c.id)).toEqual(clipIds);
    expect(s.tracks.map((t) => t.id)).toEqual(['V2', 'V1', 'A1', 'A2']);
    expect(leftovers(s)).toEqual(clean);
  });

  it("the open project's pending edits are saved to it before another opens; a deleted one's are dropped", async () => {
    const { store, server } = busyStore();
    await store.getState().loadProject('p2');
    expect(server.all().map((r) => `${r.method} ${r.path}`)).toEqual([`PUT ${BASE}/projects/p1`, `GET ${BASE}/projects/p2`]);
    expect(savedDocument(server, 0).subtitles).toHaveLength(2);

    const second = busyStore();
    await second.store.getState().deleteProject('p1');
    await vi.advanceTimersByTimeAsync(5000);
    expect(saves(second.server)).toHaveLength(0);
    expect(second.store.getState().projects).toEqual([]);
  });

  it('a failed open or delete keeps the project open as it was', async () => {
    const { store } = busyStore({
      [`GET ${BASE}/projects/p2`]: { status: 404, json: { detail: 'Project not found' } },
      [`DELETE ${BASE}/projects/p1`]: { status: 500, json: {} },
    });
    await store.getState().loadProject('p2');
    await store.getState().deleteProject('p1');
    expect(store.getState()).toMatchObject({
      currentProjectId: 'p1',
      clips: expect.arrayContaining([expect.objectContaining({ id: 'w' })]),
    });
    expect(console.error).toHaveBeenCalledWith('Failed to load project:', expect.any(Error));
    expect(console.error).toHaveBeenCalledWith('Failed to delete project:', expect.any(Error));
  });
});

describe('the render job', () => {
  it('follows the job until it ends, and a cancel forgets it', async () => {
    const { store, server } = openStore({
      [`POST ${BASE}/export`]: { json: { job_id: 'j1', status: 'queued', progress: 0 } },
      [`GET ${BASE}/export/j1`]: { json: { status: 'running', progress: 40 } },
      [`POST ${BASE}/export/j1/cancel`]: { json: {} },
    });
    const s = () => store.getState();
    await s().startExport('film.mp4', { codec: 'libx264', crf: 23, preset: 'medium', width: 1280, height: 720, fps: 25 });
    const sent = server.sent('POST', `${BASE}/export`)[0].body as {
      manifest: { v1: { clips: unknown[] }; v2: { clips: unknown[] }; output: unknown };
      output_path: string;
    };
    expect(sent.output_path).toBe('film.mp4');
    // V1's clip, and the V2 clip laid over it.
    expect([sent.manifest.v1.clips.length, sent.manifest.v2.clips.length]).toEqual([1, 1]);
    expect(sent.manifest.output).toEqual({ codec: 'libx264', crf: 23, preset: 'medium', width: 1280, height: 720, fps: 25 });
    await s().pollExportStatus();
    expect(s()).toMatchObject({ exportJobId: 'j1', exportProgress: 40 });
    server.route(`GET ${BASE}/export/j1`, { json: { status: 'error', progress: 40, error: 'ffmpeg failed' } });
    await s().pollExportStatus();
    expect(s()).toMatchObject({ exportJobId: null, exportStatus: { status: 'error', error: 'ffmpeg failed' } });
    s().dismissExport();
    expect(s().exportStatus).toBeNull();

    await s().startExport();
    await s().cancelExport();
    expect(s()).toMatchObject({ exportJobId: null, exportProgress: 0, exportStatus: null });
  });

  it('runs one render at a time: starts while one is asked for or running are ignored', async () => {
    const { store, server } = openStore({ [`POST ${BASE}/export`]: { json: { job_id: 'j1', status: 'queued', progress: 0 } } });
    await Promise.all([store.getState().startExport('a.mp4'), store.getState().startExport('b.mp4')]);
    await store.getState().startExport('c.mp4');
    expect(server.sent('POST', `${BASE}/export`).map((r) => (r.body as { output_path: string }).output_path)).toEqual(['a.mp4']);
  });

  it('a refused start leaves no job and says so on the console', async () => {
    const { store } = openStore({ [`POST ${BASE}/export`]: { status: 400, json: { detail: 'output_path must be a plain file name' } } });
    await store.getState().startExport('../x.mp4');
    expect(store.getState()).toMatchObject({ exportJobId: null, exportStatus: null });
    expect(console.error).toHaveBeenCalledWith('Failed to start export:', expect.any(Error));
  });
});

describe('view settings and snapping', () => {
  // setter, value given, field, value kept
  it.each<[string, (s: EditorState) => void, keyof EditorState, unknown]>([
    ['zoom below the range', (s) => s.setZoomLevel(1), 'zoomLevel', 5],
    ['zoom above the range', (s) => s.setZoomLevel(5000), 'zoomLevel', 1000],
    ['scroll before the start', (s) => s.setScrollOffset(-20), 'scrollOffset', 0],
    ['playhead before the start', (s) => s.setPlayheadPosition(-1), 'playheadPosition', 0],
    ['shuttle too fast backwards', (s) => s.setShuttleSpeed(-12), 'shuttleSpeed', -8],
    ['timeline too low', (s) => s.setTimelineHeight(50), 'timelineHeight', 120],
    ['media pool too wide', (s) => s.setMediaPoolWidth(900), 'mediaPoolWidth', 500],
    ['inspector too narrow', (s) => s.setInspectorWidth(10), 'inspectorWidth', 180],
    ['the export screen opens its panel', (s) => s.setEditorMode('ship'), 'activePanel', 'ship'],
  ])('%s', (_name, act, field, kept) => {
    const { store } = openStore();
    act(store.getState());
    expect(store.getState()[field]).toEqual(kept);
    expect(store.getState().isDirty).toBe(false);
  });

  it('snaps to the playhead, clip edges and marks the store holds, and not when snapping is off', () => {
    const { store } = openStore();
    const s = () => store.getState();
    s().setPlayheadPosition(2.9);
    s().setOutPoint(8.05);
    // w runs 4 to 6; the playhead is 0.1 away from 3, the clip edge at 4 is further.
    expect(s().snapToEdge(3)).toBe(2.9);
    expect(s().snapToEdge(5.9)).toBe(6);
    expect(s().snapToEdge(8)).toBe(8.05);
    expect(s().snapToEdge(7)).toBe(7);
    s().setSnapEnabled(false);
    expect(s().snapToEdge(5.9)).toBe(5.9);
  });
});
