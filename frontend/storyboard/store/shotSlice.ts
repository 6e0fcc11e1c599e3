// Shots of the open project: the list, prompts, image and video runs, takes, and the job
// updates of the storyboard's event connection.
import { applyShotJob, marksFromQueue } from '../model/jobMessages';
import type { StoryboardShot } from '../model/records';
import { DEFAULT_VIDEO_MODE, imageRun, shotVideoRun, VIDEO_FPS, videoRun } from '../model/runs';
import {
  deleteNumbering,
  insertNumbering,
  isStillReorder,
  renumberMap,
  renumberSet,
  reorderNumbering,
  type Renumbering,
} from '../model/shotList';
import { nextStage } from '../model/stages';
import { stageContext } from './projectSlice';
import type { ShotActions, SliceContext, StoryboardState } from './types';

const without = (set: ReadonlySet<number>, n: number) => new Set([...set].filter((m) => m !== n));

const patchShot = (shots: StoryboardShot[], n: number, fields: Partial<StoryboardShot>) =>
  shots.map((s) => (s.shot_number === n ? { ...s, ...fields } : s));

export function createShotSlice(ctx: SliceContext): ShotActions {
  const { set, get, api, saves, fail } = ctx;
  const projectId = () => get().currentProject?.id ?? null;
  const stillOpen = (id: string) => projectId() === id;

  /** Marks and takes kept by shot number follow a renumbering of the shots. */
  const renumbered = (s: StoryboardState, numbering: Renumbering): Partial<StoryboardState> => ({
    generatingShots: renumberSet(s.generatingShots, numbering),
    videoGeneratingShots: renumberSet(s.videoGeneratingShots, numbering),
    imageTakes: renumberMap(s.imageTakes, numbering),
    shotTakes: renumberMap(s.shotTakes, numbering),
  });

  /** The shot list after the server renumbered it; waiting texts follow their shots. */
  function takeRenumbered(id: string, shots: StoryboardShot[], numbering: Renumbering) {
    saves.renumber(id, numbering);
    if (!stillOpen(id)) return;
    set((s) => ({ ...renumbered(s, numbering), shots }));
  }

  async function refetch(id: string) {
    await saves.flush(id);
    const project = await api.fetchOrbekProject(id);
    if (stillOpen(id)) set({ currentProject: project, shots: project.shots ?? [] });
  }

  /** A shot field shown at once; a value the server refuses goes back to the stored one. */
  async function saveShotField(n: number, fields: Partial<StoryboardShot>, send: (id: string) => Promise<unknown>) {
    const id = projectId();
    const before = get().shots.find((s) => s.shot_number === n);
    if (!id || !before) return;
    set((s) => ({ shots: patchShot(s.shots, n, fields) }));
    try {
      await send(id);
    } catch (err) {
      const stored = Object.fromEntries(Object.keys(fields).map((k) => [k, before[k as keyof StoryboardShot]]));
      if (stillOpen(id)) set((s) => ({ shots: patchShot(s.shots, n, stored) }));
      fail(err);
    }
  }

  /** A deleted take may have been the shot's current picture or video: the server's shot is shown. */
  async function deleteTake(remove: () => Promise<unknown>, reloadTakes: () => Promise<void>) {
    const id = projectId();
    if (!id) return;
    try {
      await remove();
      await refetch(id);
      await reloadTakes();
    } catch (err) {
      fail(err);
    }
  }

  const applyMotionPrompts = (results: { shot_number: number; motion_prompt: string }[]) => {
    const byNumber = new Map(results.map((r) => [r.shot_number, r.motion_prompt]));
    set((s) => ({
      shots: s.shots.map((shot) => (byNumber.has(shot.shot_number) ? { ...shot, motion_prompt: byNumber.get(shot.shot_number) } : shot)),
    }));
  };

  return {
    async addShot(insertAfter) {
      const id = projectId();
      if (!id) return;
      const after = insertAfter ?? get().shots.length;
      try {
        await saves.flush(id);
        await api.postOrbekShot(id, after, '', 3);
        saves.renumber(id, insertNumbering(after));
        if (stillOpen(id)) set((s) => renumbered(s, insertNumbering(after)));
        await refetch(id);
      } catch (err) {
        fail(err);
      }
    },

    async reorderShot(from, toAfter) {
      const id = projectId();
      if (!id || isStillReorder(from, toAfter)) return;
      const numbering = reorderNumbering(get().shots.length, from, toAfter);
      try {
        await saves.flush(id);
        takeRenumbered(id, await api.postOrbekShotReorder(id, from, toAfter), numbering);
      } catch (err) {
        fail(err);
      }
    },

    async deleteShot(n) {
      const id = projectId();
      if (!id) return;
      try {
        await saves.flush(id);
        takeRenumbered(id, await api.deleteOrbekShot(id, n), deleteNumbering(n));
      } catch (err) {
        fail(err);
      }
    },

    updateShotDuration: (n, seconds) =>
      saveShotField(n, { recommended_duration: seconds }, (id) => api.putOrbekShotDuration(id, n, seconds)),

    updateShotMeta: (n, field, value) => saveShotField(n, { [field]: value }, (id) => api.putOrbekShotMeta(id, n, field, value)),

    updateShotPrompt(n, text) {
      const id = projectId();
      if (!id) return;
      set((s) => ({ shots: patchShot(s.shots, n, { image_prompt: text }) }));
      saves.schedule({ kind: 'prompt', projectId: id, shotNumber: n, text });
    },

    async refineShotPrompt(n, text) {
      const id = projectId();
      if (!id) return;
      // The refined prompt replaces the typed one; a late debounced save would undo it.
      saves.cancel({ kind: 'prompt', projectId: id, shotNumber: n });
      set({ loading: true, error: null });
      try {
        const prompt = await api.putOrbekShotPrompt(id, n, text, true);
        if (stillOpen(id)) set((s) => ({ shots: patchShot(s.shots, n, { image_prompt: prompt }) }));
      } catch (err) {
        fail(err);
      } finally {
        set({ loading: false });
      }
    },

    async generateAllImages() {
      const id = projectId();
      const run = imageRun(get().shots);
      if (!id || !run) return;
      set({ generating: true, generatingShots: new Set(run), error: null });
      try {
        // The server reads the prompts: what was just typed goes first.
        await saves.flush(id);
        await api.postOrbekImages(id);
      } catch (err) {
        if (stillOpen(id)) set({ generating: false, generatingShots: new Set() });
        fail(err);
      }
    },

    async generateShotImage(n) {
      const id = projectId();
      if (!id) return;
      set((s) => ({ generatingShots: new Set([...s.generatingShots, n]), error: null }));
      try {
        await saves.flush(id);
        await api.postOrbekShotRegenerate(id, n);
      } catch (err) {
        if (stillOpen(id)) set((s) => ({ generatingShots: without(s.generatingShots, n) }));
        fail(err);
      }
    },

    setShotFrameMode(n, mode) {
      const id = projectId();
      if (!id) return;
      set((s) => ({ shots: patchShot(s.shots, n, { frame_mode: mode }) }));
      void api.patchOrbekFrameConfig(id, n, mode).catch(() => undefined);
    },

    async confirmVideoConfig() {
      const id = projectId();
      const step = nextStage(stageContext(get()), { type: 'confirmVideoConfig' });
      if (!id || !step) return;
      set({ loading: true, error: null });
      try {
        await saves.flush(id);
        if (step.save) await api.putOrbekProject(id, step.save);
        const results = await api.postOrbekMotionPrompts(id);
        if (!stillOpen(id)) return;
        applyMotionPrompts(results);
        set({ currentStage: step.to });
      } catch (err) {
        fail(err);
      } finally {
        set({ loading: false });
      }
    },

    async generateMotionPrompts() {
      const id = projectId();
      if (!id) return;
      set({ loading: true, error: null });
      try {
        await saves.flush(id);
        const results = await api.postOrbekMotionPrompts(id);
        if (stillOpen(id)) applyMotionPrompts(results);
      } catch (err) {
        fail(err);
      } finally {
        set({ loading: false });
      }
    },

    updateMotionPrompt(n, text) {
      const id = projectId();
      if (!id) return;
      set((s) => ({ shots: patchShot(s.shots, n, { motion_prompt: text }) }));
      saves.schedule({ kind: 'motion', projectId: id, shotNumber: n, text });
    },

    async regenerateMotionPrompt(n) {
      const id = projectId();
      if (!id) return;
      // The new text replaces the typed one; a late debounced save would undo it.
      saves.cancel({ kind: 'motion', projectId: id, shotNumber: n });
      try {
        const results = await api.postOrbekMotionPrompts(id, [n]);
        if (stillOpen(id)) applyMotionPrompts(results.filter((r) => r.shot_number === n));
      } catch (err) {
        fail(err);
      }
    },

    updateShotVideoMode(n, mode) {
      set((s) => ({ shots: patchShot(s.shots, n, { video_mode: mode }) }));
    },

    async generateAllVideos() {
      const id = projectId();
      const st = get();
      const run = videoRun(st.shots);
      // A run without a picture would start nothing and leave its flag set.
      if (!id || !run || st.videoGenerating) return;
      set({
        videoGenerating: true,
        videoGeneratingShots: new Set(run.shotNumbers),
        error: null,
        ...(st.currentStage === 'motion-prompts' ? { currentStage: 'video-generation' as const } : {}),
      });
      try {
        await saves.flush(id);
        await api.postOrbekVideos(id, run.shotNumbers, VIDEO_FPS, DEFAULT_VIDEO_MODE, run.shotVideoModes);
      } catch (err) {
        if (stillOpen(id)) set({ videoGenerating: false, videoGeneratingShots: new Set() });
        fail(err);
      }
    },

    async generateShotVideo(n) {
      const id = projectId();
      const shot = get().shots.find((s) => s.shot_number === n);
      if (!id || !shot) return;
      set((s) => ({ videoGeneratingShots: new Set([...s.videoGeneratingShots, n]), videoGenerating: true, error: null }));
      const run = shotVideoRun(shot);
      try {
        await saves.flush(id);
        await api.postOrbekVideos(id, run.shotNumbers, VIDEO_FPS, DEFAULT_VIDEO_MODE, run.shotVideoModes);
      } catch (err) {
        if (stillOpen(id)) {
          set((s) => {
            const videoGeneratingShots = without(s.videoGeneratingShots, n);
            return { videoGeneratingShots, videoGenerating: videoGeneratingShots.size > 0 };
          });
        }
        fail(err);
      }
    },

    async loadImageTakes(n) {
      const id = projectId();
      if (!id) return;
      try {
        const takes = await api.fetchOrbekImageTakes(id, n);
        if (stillOpen(id)) set((s) => ({ imageTakes: new Map(s.imageTakes).set(n, takes) }));
      } catch {
        // The takes stay as they were; the shot's current picture is unaffected.
      }
    },

    async loadShotTakes(n) {
      const id = projectId();
      if (!id) return;
      try {
        const takes = await api.fetchOrbekVideoTakes(id, n);
        if (stillOpen(id)) set((s) => ({ shotTakes: new Map(s.shotTakes).set(n, takes) }));
      } catch {
        // As above.
      }
    },

    async activateShotImageTake(n, takeId) {
      const id = projectId();
      if (!id) return;
      try {
        await api.postOrbekImageTakeActivate(id, n, takeId);
        await refetch(id);
        await get().loadImageTakes(n);
      } catch (err) {
        fail(err);
      }
    },

    async activateShotTake(n, takeId) {
      const id = projectId();
      if (!id) return;
      try {
        await api.postOrbekVideoTakeActivate(id, n, takeId);
        await refetch(id);
        await get().loadShotTakes(n);
      } catch (err) {
        fail(err);
      }
    },

    async deleteShotImageTake(takeId, n) {
      await deleteTake(
        () => api.deleteOrbekImageTake(takeId),
        () => get().loadImageTakes(n),
      );
    },

    async deleteShotTake(takeId, n) {
      await deleteTake(
        () => api.deleteOrbekVideoTake(takeId),
        () => get().loadShotTakes(n),
      );
    },

    _applyShotJob(item) {
      const outcome = applyShotJob(get(), item, projectId());
      if (!outcome) return;
      set(outcome.patch);
      const reload = outcome.reloadTakes;
      if (reload?.kind === 'image') void get().loadImageTakes(reload.shotNumber);
      if (reload?.kind === 'video') void get().loadShotTakes(reload.shotNumber);
    },

    _rebuildShotMarks() {
      const id = projectId();
      if (id) set(marksFromQueue(ctx.queueItems(), id));
    },
  };
}
