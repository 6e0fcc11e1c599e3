import type { QueueStatus } from '../api/types';

/** The three "_loading" and three "_generating" statuses. */
export const RUNNING_STATUSES: ReadonlySet<QueueStatus> = new Set([
  'image_loading',
  'image_generating',
  'video_loading',
  'video_generating',
  'audio_loading',
  'audio_generating',
]);

export const GENERATING_STATUSES: ReadonlySet<QueueStatus> = new Set([
  'image_generating',
  'video_generating',
  'audio_generating',
]);

/** What the generations badge and the status bar count as active. */
export const ACTIVE_STATUSES: ReadonlySet<QueueStatus> = new Set([
  'pending',
  'image_done',
  ...RUNNING_STATUSES,
]);

export const isRunning = (status: QueueStatus) => RUNNING_STATUSES.has(status);
export const isActive = (status: QueueStatus) => ACTIVE_STATUSES.has(status);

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
