// Label helpers and progress bands shared by the status bar, the generations menu, the
// canvas and the gallery.
import type { QueueItem } from '../api/types';

/**
 * The table's own entry for a key the server chose, or undefined: a phase or mode named
 * like "constructor" must not find the object's built-in members.
 */
export function ownEntry<T>(table: Readonly<Record<string, T>>, key: string): T | undefined {
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}

/** "video_stage1" → "Video Stage1", "lofte-edit" → "Lofte Edit". */
export function humanizeKey(key: string): string {
  return key
    .replace(/[-_]/g, ' ')
    .replace(/(^|\s)(\S)/g, (_match, space: string, letter: string) => space + letter.toUpperCase());
}

/** Whole seconds: "2m 5s", "2m", "59s". Rounded first, so 59.6 reads as "1m". */
export function formatDuration(seconds: number): string {
  const total = Number.isFinite(seconds) ? Math.max(0, Math.round(seconds)) : 0;
  if (total < 60) return `${total}s`;
  const minutes = Math.floor(total / 60);
  const rest = total % 60;
  return rest === 0 ? `${minutes}m` : `${minutes}m ${rest}s`;
}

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

const PHASED_MODES = new Set(['video', 'lofte_edit']);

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

/** Progress of one job in a generation card, in percent. */
export function cardPercent(item: QueueItem): number {
  const phase = item.progress?.phase;
  if (PHASED_MODES.has(item.mode) && phase) return phaseBandPercent(phase, item.progress?.step, item.progress?.total_steps);
  return statusBarPercent(item);
}

/** Progress of the job the status bar shows, in percent. */
export function statusBarPercent(item: QueueItem): number {
  const fraction = stepFraction(item.progress?.step, item.progress?.total_steps);
  return fraction === null ? 0 : fraction * 100;
}
