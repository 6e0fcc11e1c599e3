// Status and progress wording of the canvas, and the video progress rule.
import { humanizeKey, ownEntry, phaseBandPercent, stepFraction } from '../../shell/format';
import type { QueueItem, QueueStatus } from '../../shell/api/types';

export const queueStatusLabels: Record<string, string> = {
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

export const stepPhaseLabels: Record<string, string> = {
  image: 'Image',
  velunt_loading: 'Loading Models',
  velunt_extracting: 'Extracting Frames',
  velunt_depth: 'Edge Maps',
  velunt_progress: 'Processing',
  velunt_assembling: 'Assembling Video',
  velunt_complete: 'Complete',
};

export const videoPhaseLabels: Record<string, string> = {
  video_loading: 'Preparing',
  video_stage1: 'Generating',
  video_upscale: 'Upscaling',
  video_stage2: 'Refining',
  video_stage3: 'Enhancing',
  video_decode: 'Decoding',
  video_encoding: 'Encoding',
  lofte_edit_loading: 'Loading',
  lofte_edit_extracting: 'Extracting',
  lofte_edit_progress: 'Editing',
  lofte_edit_assembling: 'Assembling',
  lofte_edit_upscaling: 'Upscaling',
};

export function queueStatusText(status: string): string {
  return ownEntry(queueStatusLabels, status) ?? humanizeKey(status);
}

export function phaseLabel(phase: string | undefined | null, isVideo: boolean): string {
  if (!phase) return '';
  return ownEntry(isVideo ? videoPhaseLabels : stepPhaseLabels, phase) ?? humanizeKey(phase);
}

export function videoProgressPercent(phase?: string | null, step?: number | null, total?: number | null): number {
  return phase ? phaseBandPercent(phase, step, total) : 0;
}

/** Step-form fill in percent, or null when the bar is not shown. */
export function stepPercent(step?: number | null, total?: number | null): number | null {
  const fraction = stepFraction(step, total);
  return fraction === null ? null : fraction * 100;
}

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
  const isVideo = item.mode === 'video' || item.mode === 'lofte_edit';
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

export const generatingStatuses: readonly QueueStatus[] = ['image_generating', 'video_generating', 'audio_generating'];
export const stoppableStatuses: readonly QueueStatus[] = [
  'pending', 'image_loading', 'image_generating', 'video_loading', 'video_generating', 'audio_loading', 'audio_generating',
];

export const isGenerating = (status: string) => (generatingStatuses as readonly string[]).includes(status);
export const isStoppable = (status: string) => (stoppableStatuses as readonly string[]).includes(status);
export const isDone = (status: string) => status === 'complete' || status === 'image_done';

/** The completion flash fires only on a real change into a finished status. */
export function shouldFlash(lastStatus: string | null, newStatus: string): boolean {
  return lastStatus !== null && lastStatus !== newStatus && isDone(newStatus);
}
