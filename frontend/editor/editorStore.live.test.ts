// @vitest-environment node
// The editor store against the real stand-in: a project's whole life through the store's own
// actions, and a film rendered from the manifest the store builds, checked with ffprobe.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { seedOutputs } from '../e2e/fixtureFiles';
import { LIVE_TEST_MS, waitUntil } from '../test/deadlines';
import { startLivePelmar, type LivePelmar } from '../test/livePelmar';
import type { EditorExportStatus } from './editorRecords';
import { buildRenderManifest } from './model';
import { createEditorStore } from './store/editorStore';

const SHOTS = ['shot_a.mp4', 'shot_b.mp4', 'shot_c.mp4'];
const OPTIONS = { codec: 'libx264', crf: 28, preset: 'ultrafast', width: 160, height: 96, fps: 24 };

let server: LivePelmar;

beforeAll(async () => {
  server = await startLivePelmar({
    seed: (dir) =>
      seedOutputs(
        dir,
        SHOTS.map((filename) => ({ filename, type: 'video', mode: 'video' })),
      ),
  });
});
afterAll(() => server?.stop());
beforeEach(() => {
  vi.stubGlobal('fetch', server.fetch);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

const newStore = () => createEditorStore().store;
type Store = ReturnType<typeof newStore>;

/** Polls the way the export panel does, until the job ends. */
async function renderToEnd(store: Store): Promise<EditorExportStatus> {
  await waitUntil(
    'the render ends',
    async () => {
      await store.getState().pollExportStatus();
      return store.getState().exportJobId ? undefined : true;
    },
    LIVE_TEST_MS,
  );
  return store.getState().exportStatus!;
}

/** Three 2 s shots (without sound) cut to 1.5 s each, the first two joined by a one-second dissolve. */
async function threeClipTimeline(store: Store) {
  const s = () => store.getState();
  await s().refreshMediaBin();
  const media = SHOTS.map((name) => s().mediaBin.find((m) => m.name === name)!);
  const ids = media.map((item, i) => s().addClipFromAsset(item, 'V1', i * 1.5));
  ids.forEach((id) => s().trimClipEnd(id, s().clips.find((c) => c.id === id)!.startTime + 1.5));
  s().setTransition(ids[0], 'out', { type: 'cross-dissolve', duration: 1 });
  return ids;
}

describe('an editor project against the stand-in', () => {
  it('is created, saved, reloaded, renamed and deleted through the store', async () => {
    const store = newStore();
    const s = () => store.getState();
    await s().createProject('Untitled');
    const id = s().currentProjectId!;
    expect(id).toBeTruthy();
    await threeClipTimeline(store);
    s().importSrt('1\n00:00:00,500 --> 00:00:02,000\nHello\n');
    await s().saveProject();
    expect(s().isDirty).toBe(false);

    const reopened = newStore();
    await reopened.getState().loadProject(id);
    const layout = (st: ReturnType<Store['getState']>) =>
      st.clips.map(({ id: clipId, type, trackIndex, startTime, duration, linkedClipIds, transitionOut }) => ({
        clipId,
        type,
        trackIndex,
        startTime,
        duration,
        linkedClipIds,
        transitionOut,
      }));
    expect(layout(reopened.getState())).toEqual(layout(s()));
    // The seeded shots hold no sound, so none of them brings a sound clip.
    expect(layout(s())).toHaveLength(3);
    expect(reopened.getState().subtitles.map((sub) => sub.text)).toEqual(['Hello']);

    await reopened.getState().renameProject(id, 'Final cut');
    await reopened.getState().init();
    const listed = reopened.getState().projects.find((p) => p.id === id)!;
    expect(listed.name).toBe('Final cut');
    // The card's length and count come from the list, which carries no document.
    expect(listed.data).toBeUndefined();
    expect(listed.duration).toBeCloseTo(s().getTotalDuration());
    expect(listed.clip_count).toBe(s().clips.length);

    await reopened.getState().deleteProject(id);
    await reopened.getState().init();
    expect(reopened.getState().projects.some((p) => p.id === id)).toBe(false);
    expect(reopened.getState().currentProjectId).toBeNull();
    expect(console.error).not.toHaveBeenCalled();
  });

  it('renders the three-clip timeline the store holds into an MP4 as long as its manifest', { timeout: LIVE_TEST_MS }, async () => {
    const store = newStore();
    await store.getState().createProject('Render');
    await threeClipTimeline(store);
    const { tracks, clips, duckingSettings } = store.getState();
    const manifest = buildRenderManifest({ tracks, clips, duckingSettings }, OPTIONS);
    expect(manifest.v1.transitions).toHaveLength(1);
    // The film is as long as the timeline: its transition lies over its cut.
    const expected = Math.max(...clips.map((c) => c.startTime + c.duration));

    await store.getState().startExport('live_film.mp4', OPTIONS);
    const status = await renderToEnd(store);
    expect(status).toMatchObject({ status: 'done', progress: 100 });
    const filename = (status as EditorExportStatus & { output: { filename: string } }).output.filename;
    const probe = JSON.parse(
      execFileSync('ffprobe', ['-v', 'error', '-show_format', '-show_streams', '-of', 'json', join(server.dataDir, 'outputs', filename)], {
        encoding: 'utf8',
      }),
    ) as { format: { duration: string }; streams: { codec_type: string; width?: number }[] };
    expect(Math.abs(Number(probe.format.duration) - expected)).toBeLessThanOrEqual(1 / OPTIONS.fps);
    expect(probe.streams.find((st) => st.codec_type === 'video')).toMatchObject({ width: 160 });
  });

  it('cancels a render, and refuses an output path that leaves the outputs folder', { timeout: LIVE_TEST_MS }, async () => {
    const store = newStore();
    await store.getState().createProject('Cancel');
    await threeClipTimeline(store);
    await store.getState().startExport('to_cancel.mp4', { ...OPTIONS, preset: 'veryslow', width: 1920, height: 1080 });
    const jobId = store.getState().exportJobId!;
    expect(jobId).toBeTruthy();
    await store.getState().cancelExport();
    expect(store.getState().exportJobId).toBeNull();
    // The running ffmpeg is stopped; the job ends as failed, and no film is kept.
    const after = await waitUntil('the cancelled render ends', async () => {
      const now: EditorExportStatus = await server
        .fetch(`http://localhost:8000/api/fiskarel/export/${encodeURIComponent(jobId)}`)
        .then((r) => r.json());
      return now.status === 'running' || now.status === 'queued' ? undefined : now;
    });
    expect(after.status).toBe('error');
    expect(existsSync(join(server.dataDir, 'outputs', 'to_cancel.mp4'))).toBe(false);

    for (const hostile of ['../escape.mp4', '/tmp/escape.mp4', 'C:\\escape.mp4']) {
      await store.getState().startExport(hostile, OPTIONS);
      expect(store.getState().exportJobId).toBeNull();
    }
    expect(console.error).toHaveBeenCalledTimes(3);
    expect(console.error).toHaveBeenCalledWith(
      'Failed to start export:',
      expect.objectContaining({ message: expect.stringContaining('output_path') }),
    );
  });
});
