// How queue messages about shot jobs change the open storyboard: the generating marks,
// progress, finished pictures and failures, and the marks rebuilt from the queue.
import type { QueueItem } from '../../shell/api/types';
import type { ShotProgress, StoryboardShot, VideoShotProgress } from './records';

export interface ShotJobState {
  shots: StoryboardShot[];
  generating: boolean;
  generatingShots: ReadonlySet<number>;
  generationProgress: ShotProgress | null;
  videoGenerating: boolean;
  videoGeneratingShots: ReadonlySet<number>;
  videoProgress: VideoShotProgress | null;
}

export type ShotJobPatch = Partial<ShotJobState> & { error?: string };

export interface ShotJobOutcome {
  patch: ShotJobPatch;
  /** The takes to load again once the patch is in. */
  reloadTakes?: { kind: 'image' | 'video'; shotNumber: number };
}

/** A queue item that belongs to a storyboard shot. */
export type ShotJobItem = QueueItem & { orbek_project_id: string; orbek_shot_number: number };

export const isShotJob = (item: QueueItem | null | undefined): item is ShotJobItem =>
  !!item &&
  typeof item.orbek_project_id === 'string' &&
  item.orbek_project_id !== '' &&
  typeof item.orbek_shot_number === 'number' &&
  Number.isFinite(item.orbek_shot_number);

/** The shot job an event-stream message carries, or null for anything else. */
export function parseShotJobMessage(data: string): ShotJobItem | null {
  let message: unknown;
  try {
    message = JSON.parse(data);
  } catch {
    return null;
  }
  if (!message || typeof message !== 'object') return null;
  const { type, data: item } = message as { type?: unknown; data?: QueueItem };
  return type === 'item_updated' && isShotJob(item) ? item : null;
}

const without = (set: ReadonlySet<number>, n: number) => new Set([...set].filter((m) => m !== n));

const setShot = (shots: StoryboardShot[], n: number, fields: Partial<StoryboardShot>) =>
  shots.map((s) => (s.shot_number === n ? { ...s, ...fields } : s));

/** What one shot job update does to the open project `projectId`; null when it changes nothing. */
export function applyShotJob(state: ShotJobState, item: ShotJobItem, projectId: string | null): ShotJobOutcome | null {
  if (!projectId || item.orbek_project_id !== projectId) return null;
  const n = item.orbek_shot_number;
  const p = item.progress;
  switch (item.status) {
    case 'image_generating':
      if (!p) return null;
      return { patch: { generationProgress: { shotNumber: n, step: p.step ?? 0, totalSteps: p.total_steps ?? 1 } } };
    case 'image_done': {
      if (!item.image_url) return null;
      const generatingShots = without(state.generatingShots, n);
      const generating = generatingShots.size > 0;
      return {
        patch: {
          shots: setShot(state.shots, n, { image_url: item.image_url }),
          generatingShots,
          generating,
          generationProgress: generating ? state.generationProgress : null,
        },
        reloadTakes: { kind: 'image', shotNumber: n },
      };
    }
    case 'video_loading':
    case 'video_generating':
      if (!p) return null;
      return {
        patch: {
          videoProgress: { shotNumber: n, phase: p.phase ?? item.status, step: p.step ?? 0, totalSteps: p.total_steps ?? 1 },
        },
      };
    case 'complete': {
      if (!item.video_url) return null;
      const videoGeneratingShots = without(state.videoGeneratingShots, n);
      const videoGenerating = videoGeneratingShots.size > 0;
      return {
        patch: {
          shots: setShot(state.shots, n, { video_url: item.video_url }),
          videoGeneratingShots,
          videoGenerating,
          videoProgress: videoGenerating ? state.videoProgress : null,
        },
        reloadTakes: { kind: 'video', shotNumber: n },
      };
    }
    case 'failed':
    case 'cancelled': {
      const generatingShots = without(state.generatingShots, n);
      const videoGeneratingShots = without(state.videoGeneratingShots, n);
      const patch: ShotJobPatch = {
        generatingShots,
        generating: generatingShots.size > 0,
        videoGeneratingShots,
        videoGenerating: videoGeneratingShots.size > 0,
      };
      // A cancelled job is the user's own doing; only a failure is reported.
      if (item.status === 'failed') patch.error = `Shot ${n} failed: ${item.error || 'Unknown error'}`;
      return { patch };
    }
    default:
      return null;
  }
}

const WAITING_OR_RUNNING = new Set(['pending', 'image_loading', 'image_generating', 'video_loading', 'video_generating']);

/** Image or video job; a job that has not started yet tells by its mode. */
const isVideoJob = (item: QueueItem) => item.status.startsWith('video_') || (!item.status.startsWith('image_') && item.mode === 'video');

/**
 * The generating marks and progress of project `projectId` as the queue holds them, for when
 * messages may have been missed (a new connection, a project opened again).
 */
export function marksFromQueue(items: readonly QueueItem[], projectId: string): Omit<ShotJobState, 'shots'> {
  const images = new Set<number>();
  const videos = new Set<number>();
  let generationProgress: ShotProgress | null = null;
  let videoProgress: VideoShotProgress | null = null;
  for (const item of items) {
    if (!isShotJob(item) || item.orbek_project_id !== projectId || !WAITING_OR_RUNNING.has(item.status)) continue;
    const n = item.orbek_shot_number;
    const p = item.progress;
    if (isVideoJob(item)) {
      videos.add(n);
      if (p && item.status !== 'pending') {
        videoProgress = { shotNumber: n, phase: p.phase ?? item.status, step: p.step ?? 0, totalSteps: p.total_steps ?? 1 };
      }
    } else {
      images.add(n);
      if (p && item.status === 'image_generating') {
        generationProgress = { shotNumber: n, step: p.step ?? 0, totalSteps: p.total_steps ?? 1 };
      }
    }
  }
  return {
    generating: images.size > 0,
    generatingShots: images,
    generationProgress,
    videoGenerating: videos.size > 0,
    videoGeneratingShots: videos,
    videoProgress,
  };
}
