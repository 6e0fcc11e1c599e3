// What the canvas's progress bar is handed, and when the finished output flashes.
import { isDone, isPhasedMode } from '../../shell/format';
import type { QueueItem } from '../../shell/api/types';

export interface ProgressInputs {
  step: number | undefined;
  total: number | undefined;
  phase: string | undefined;
  isVideo: boolean;
  /** The job is complete: a whole bar and no phase. */
  complete?: boolean;
}

/** What the item view hands GenerationProgress, or null when it shows none. A step of 0 counts as given. */
export function progressInputs(item: Pick<QueueItem, 'progress' | 'mode' | 'status'>): ProgressInputs | null {
  const p = item.progress;
  if (!p) return null;
  const shown = !!p.phase || (p.step != null && p.total_steps != null) || (p.frame != null && p.total != null);
  if (!shown) return null;
  const isVideo = isPhasedMode(item.mode);
  // The last report of a finished job may still name its final phase short of the end
  // (a video stops in "video_encoding" at 94 %); a complete job shows as complete.
  if (item.status === 'complete') return { step: undefined, total: undefined, phase: undefined, isVideo, complete: true };
  return {
    step: p.step ?? p.frame ?? undefined,
    total: p.total_steps ?? p.total ?? undefined,
    phase: p.phase || undefined,
    isVideo,
  };
}

/** The completion flash fires only on a real change into a finished status. */
export function shouldFlash(lastStatus: string | null, newStatus: string): boolean {
  return lastStatus !== null && lastStatus !== newStatus && isDone(newStatus);
}
