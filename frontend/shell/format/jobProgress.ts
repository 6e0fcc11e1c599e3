// How far a job is, in words and percent: its phases and steps.
import type { QueueItem } from '../api/types';
import { humanizeKey, ownEntry } from './labels';

// Phases

/** Modes whose progress runs through the banded phases below. */
const PHASED_MODES: ReadonlySet<string> = new Set(['video', 'lofte_edit']);

export const isPhasedMode = (mode: string) => PHASED_MODES.has(mode);

/** Percent bands of the phases of video and contextual-edit jobs. */
export const videoPhaseRanges: Readonly<Record<string, readonly [number, number]>> = {
  video_loading: [0, 8],
  video_stage1: [8, 55],
  video_upscale: [55, 65],
  video_stage2: [65, 80],
  video_stage3: [80, 88],
  video_decode: [88, 94],
  video_encoding: [94, 100],
  lofte_edit_loading: [0, 5],
  lofte_edit_extracting: [5, 10],
  lofte_edit_progress: [10, 80],
  lofte_edit_assembling: [80, 85],
  lofte_edit_upscaling: [85, 100],
};

/** The status bar's label key by progress phase. */
export const PHASE_LABEL_KEYS: Readonly<Record<string, string>> = {
  image: 'status.generatingImage',
  video_loading: 'status.preparingVideo',
  video_stage1: 'status.generatingVideo',
  video_upscale: 'status.upscaling',
  video_stage2: 'status.refining',
  video_stage3: 'status.enhancing',
  video_decode: 'status.decoding',
  video_encoding: 'status.encoding',
  velunt_loading: 'status.loadingModels',
  velunt_extracting: 'status.extractingFrames',
  velunt_progress: 'status.processing',
  velunt_assembling: 'status.assembling',
  lofte_edit_loading: 'status.loadingContextualEdit',
  lofte_edit_extracting: 'status.extractingFrames',
  lofte_edit_progress: 'status.contextualEditing',
  lofte_edit_assembling: 'status.assembling',
  lofte_edit_upscaling: 'status.upscaling',
  audio_loading: 'status.loadingAudio',
  audio_generating: 'status.generatingAudio',
};

/** The generation card's step text for phased jobs (no entry for "video_stage3"). */
export const CARD_PHASE_LABELS: Readonly<Record<string, string>> = {
  video_loading: 'Loading',
  video_stage1: 'Generating',
  video_upscale: 'Upscaling',
  video_stage2: 'Refining',
  video_decode: 'Decoding',
  video_encoding: 'Encoding',
  lofte_edit_loading: 'Loading',
  lofte_edit_extracting: 'Extracting',
  lofte_edit_progress: 'Editing',
  lofte_edit_assembling: 'Assembling',
  lofte_edit_upscaling: 'Upscaling',
};

/** The canvas's phase text of step-counted jobs. */
export const stepPhaseLabels: Readonly<Record<string, string>> = {
  image: 'Image',
  velunt_loading: 'Loading Models',
  velunt_extracting: 'Extracting Frames',
  velunt_depth: 'Edge Maps',
  velunt_progress: 'Processing',
  velunt_assembling: 'Assembling Video',
  velunt_complete: 'Complete',
};

/** The canvas's phase text of phased jobs. */
export const videoPhaseLabels: Readonly<Record<string, string>> = {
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

export function phaseLabel(phase: string | undefined | null, isVideo: boolean): string {
  if (!phase) return '';
  return ownEntry(isVideo ? videoPhaseLabels : stepPhaseLabels, phase) ?? humanizeKey(phase);
}

// Progress

/** step / total, or null when either is missing or the total is not above 0. */
export function stepFraction(step?: number | null, total?: number | null): number | null {
  if (typeof step !== 'number' || typeof total !== 'number' || !(total > 0)) return null;
  return step / total;
}

/**
 * Progress in percent of a job in a banded phase: the band's start moved on by the step
 * fraction, never past the band's end. 0 for a phase without a band.
 */
export function phaseBandPercent(phase: string, step?: number | null, total?: number | null): number {
  const band = ownEntry(videoPhaseRanges, phase);
  if (!band) return 0;
  const [from, to] = band;
  const fraction = stepFraction(step, total);
  return fraction === null ? from : from + Math.min(fraction, 1) * (to - from);
}

export function videoProgressPercent(phase?: string | null, step?: number | null, total?: number | null): number {
  return phase ? phaseBandPercent(phase, step, total) : 0;
}

/** Step-form fill in percent, or null when the bar is not shown. */
export function stepPercent(step?: number | null, total?: number | null): number | null {
  const fraction = stepFraction(step, total);
  return fraction === null ? null : fraction * 100;
}

/** Progress of one job in a generation card, in percent. */
export function cardPercent(item: QueueItem): number {
  const phase = item.progress?.phase;
  if (isPhasedMode(item.mode) && phase) return phaseBandPercent(phase, item.progress?.step, item.progress?.total_steps);
  return statusBarPercent(item);
}

/** Progress of the job the status bar shows, in percent. */
export function statusBarPercent(item: QueueItem): number {
  return stepPercent(item.progress?.step, item.progress?.total_steps) ?? 0;
}
