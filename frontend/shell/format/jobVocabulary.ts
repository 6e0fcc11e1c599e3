// The words of the job life cycle: status groups, the percent bands of phased jobs and
// every label table for statuses and phases, shared by the stores, the status bar, the
// generations menu, the canvas and the gallery.
import type { QueueItem, QueueStatus } from '../api/types';
import { humanizeKey, ownEntry } from './labels';

// Statuses

export const GENERATING_STATUSES: ReadonlySet<QueueStatus> = new Set(['image_generating', 'video_generating', 'audio_generating']);

/** The three "_loading" and the three "_generating" statuses. */
export const RUNNING_STATUSES: ReadonlySet<QueueStatus> = new Set([
  'image_loading',
  'video_loading',
  'audio_loading',
  ...GENERATING_STATUSES,
]);

/** What the generations badge and the status bar count as active. */
export const ACTIVE_STATUSES: ReadonlySet<QueueStatus> = new Set(['pending', 'image_done', ...RUNNING_STATUSES]);

/** What the canvas offers Stop for: waiting or running. */
const STOPPABLE_STATUSES: ReadonlySet<string> = new Set(['pending', ...RUNNING_STATUSES]);

export const isRunning = (status: string) => (RUNNING_STATUSES as ReadonlySet<string>).has(status);
export const isGenerating = (status: string) => (GENERATING_STATUSES as ReadonlySet<string>).has(status);
export const isActive = (status: string) => (ACTIVE_STATUSES as ReadonlySet<string>).has(status);
/**
 * Whether a job counts as active for the badge and the status bar. A storyboard shot picture
 * ends at "image_done" (for other jobs a video's midpoint), so there it counts as finished.
 */
export const isActiveItem = (item: Pick<QueueItem, 'status' | 'orbek_project_id'>) =>
  isActive(item.status) && !(item.status === 'image_done' && !!item.orbek_project_id);
export const isStoppable = (status: string) => STOPPABLE_STATUSES.has(status);
/** How many jobs the header badge and the status bar count as active. */
export const activeCount = (items: readonly Pick<QueueItem, 'status' | 'orbek_project_id'>[]) => items.filter(isActiveItem).length;
/** A finished job with a result: "complete", or "image_done" between a video's two stages. */
export const isDone = (status: string) => status === 'complete' || status === 'image_done';

export type StatusGroup = 'queued' | 'active' | 'complete' | 'failed';

export function statusGroup(status: QueueStatus): StatusGroup {
  switch (status) {
    case 'pending':
      return 'queued';
    case 'complete':
    case 'image_done':
      return 'complete';
    case 'failed':
    case 'cancelled':
      return 'failed';
    default:
      return 'active';
  }
}

/** The canvas's wording of a status. */
export const queueStatusLabels: Readonly<Record<string, string>> = {
  pending: 'Queued',
  image_loading: 'Loading image model...',
  image_generating: 'Generating image...',
  image_done: 'Image complete',
  video_loading: 'Loading video model...',
  video_generating: 'Generating video...',
  lofte_edit_loading: 'Loading Contextual Edit...',
  lofte_edit_progress: 'Contextual editing...',
  audio_loading: 'Starting ACE-Step...',
  audio_generating: 'Generating music...',
  complete: 'Complete',
  failed: 'Failed',
  cancelled: 'Cancelled',
};

export function queueStatusText(status: string): string {
  return ownEntry(queueStatusLabels, status) ?? humanizeKey(status);
}
