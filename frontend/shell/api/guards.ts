// Shape checks for what the server sends, used where its records enter the page. A record
// that fails them is dropped there, so no component meets a field of the wrong type.
import { API_BASE, resolveServerUrl } from './config';
import type { OutputRecord, QueueItem } from './types';

export type Check = (value: unknown) => boolean;

export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

export const isString: Check = (value) => typeof value === 'string';
export const isBoolean: Check = (value) => typeof value === 'boolean';
export const isNumber: Check = (value) => typeof value === 'number' && Number.isFinite(value);
export const anything: Check = () => true;

/** Absent or null is fine; the server sends null for unset fields. */
export const optional =
  (check: Check): Check =>
  (value) =>
    value == null || check(value);

export const listOf =
  (check: Check): Check =>
  (value) =>
    Array.isArray(value) && value.every(check);

/** An object whose named fields pass their checks; other fields are not looked at. */
export function shape(fields: Record<string, Check>): Check {
  // Listed once: a busy event stream checks hundreds of records a second.
  const names = Object.keys(fields);
  const checks = names.map((name) => fields[name]);
  return (value) => {
    if (!isRecord(value)) return false;
    for (let i = 0; i < names.length; i++) if (!checks[i](value[names[i]])) return false;
    return true;
  };
}

const optionalText = optional(isString);
const optionalNumber = optional(isNumber);

const isProgress = shape({
  step: optionalNumber,
  total_steps: optionalNumber,
  phase: optionalText,
  preview_b64: optionalText,
  frame: optionalNumber,
  total: optionalNumber,
  elapsed: optionalNumber,
  total_time: optionalNumber,
});

const isKey: Check = (value) => typeof value === 'string' && value !== '';

const isQueueItemShape = shape({
  id: isKey,
  mode: isString,
  status: isString,
  progress: optional(isProgress),
  error: optionalText,
  prompt: optionalText,
  video_prompt: optionalText,
  enhanced_prompt: optionalText,
  style: optionalText,
  aspect_ratio: optionalText,
  camera_movement: optionalText,
  character_ids: optional(listOf(isString)),
  seed: optionalNumber,
  image_url: optionalText,
  video_url: optionalText,
  audio_url: optionalText,
  orbek_project_id: optionalText,
  orbek_shot_number: optionalNumber,
});

export const isQueueItem = (value: unknown): value is QueueItem => isQueueItemShape(value);

const FILE_ADDRESSES = ['image_url', 'video_url', 'audio_url'] as const;

/**
 * A queue item as it enters the page (queue list, event stream, POST answer): checked, and
 * its file addresses resolved once, so no view builds them again. Null when it is no item.
 */
export function readQueueItem(value: unknown): QueueItem | null {
  if (!isQueueItem(value)) return null;
  if (!FILE_ADDRESSES.some((field) => value[field])) return value;
  const item = { ...value };
  for (const field of FILE_ADDRESSES) {
    const address = item[field];
    if (address) item[field] = resolveServerUrl(address);
  }
  return item;
}

const isOutputRecordShape = shape({
  filename: isKey,
  type: isString,
  mode: optionalText,
  submode: optionalText,
  model: optionalText,
  style: optionalText,
  prompt: optionalText,
  enhanced_prompt: optionalText,
  aspect_ratio: optionalText,
  camera_angle: optionalText,
  character_ids: optional(listOf(isString)),
  lyrics: optionalText,
  log_file: optionalText,
});

export const isOutputRecord = (value: unknown): value is OutputRecord => isOutputRecordShape(value);

const OUTPUTS_PATH = `${API_BASE}/outputs/`;

/** The output file a job's result address names, or null for any other address. */
export function outputNameOf(address: string | null | undefined): string | null {
  if (!address) return null;
  const url = resolveServerUrl(address);
  if (!url.startsWith(OUTPUTS_PATH)) return null;
  const name = url.slice(OUTPUTS_PATH.length).split(/[?#]/)[0];
  return name && !name.includes('/') ? name : null;
}

/** The output files a finished job's result addresses name. */
export const resultOutputNames = (item: QueueItem): string[] =>
  FILE_ADDRESSES.map((field) => outputNameOf(item[field])).filter((name): name is string => name !== null);
