// Stored records read back field by field. A document may be older, hand-edited or damaged:
// every field the editor reads gets a value of its type (a stored value of the right type and
// range is kept as it is), and fields the editor does not know stay as they were stored.
import { minClipDuration } from './clipTime';
import { defaultColorCorrection, defaultTitleStyle, makeTrack, newClipValues, noTransition } from './defaults';
import { makeEditorId } from './ids';
import type { AssetTake, ClipTransition, EditorAsset, EditorClip, EditorTrack, MediaType, Subtitle } from './records';

export type Json = Record<string, unknown>;

export const isRecord = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);

export const records = (value: unknown): Json[] => (Array.isArray(value) ? value.filter(isRecord) : []);

const finite = (value: unknown, fallback: number) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);
const atLeast = (value: unknown, low: number, fallback: number) => {
  const n = finite(value, fallback);
  return n >= low ? n : fallback;
};
const within = (value: unknown, low: number, high: number, fallback: number) => Math.min(high, Math.max(low, finite(value, fallback)));
const text = (value: unknown, fallback: string) => (typeof value === 'string' ? value : fallback);
const index = (value: unknown) => (Number.isInteger(value) && (value as number) >= 0 ? (value as number) : undefined);

/** Each field of `base` from `stored` when it has the same type there (numbers finite), else from `base`. */
export function sameShape<T extends object>(base: T, stored: unknown): T {
  if (!isRecord(stored)) return { ...base };
  const out = { ...base } as Record<string, unknown>;
  for (const [key, fallback] of Object.entries(base)) {
    const value = stored[key];
    if (typeof value === typeof fallback && (typeof value !== 'number' || Number.isFinite(value))) out[key] = value;
  }
  return out as T;
}

const clipTypes = new Set(['video', 'image', 'audio', 'text']);
const mediaTypes = new Set(['video', 'image', 'audio']);

function readTransition(stored: unknown): ClipTransition {
  const transition = sameShape(noTransition(), stored);
  if (transition.duration < 0) transition.duration = noTransition().duration;
  const matte = isRecord(stored) ? stored.luma_matte_path : undefined;
  return typeof matte === 'string' ? { ...transition, luma_matte_path: matte } : transition;
}

export function readClip(stored: Json): EditorClip {
  const base = newClipValues();
  const type = clipTypes.has(stored.type as string) ? (stored.type as EditorClip['type']) : 'video';
  const clip: EditorClip = {
    ...stored,
    ...sameShape(base, stored),
    id: text(stored.id, '') || makeEditorId('clip'),
    assetId: typeof stored.assetId === 'string' ? stored.assetId : null,
    sourcePath: text(stored.sourcePath, ''),
    type,
    trackIndex: index(stored.trackIndex) ?? 0,
    startTime: atLeast(stored.startTime, 0, 0),
    duration: atLeast(stored.duration, minClipDuration, minClipDuration),
    trimStart: atLeast(stored.trimStart, 0, 0),
    trimEnd: atLeast(stored.trimEnd, 0, 0),
    // Source time runs at the clip's speed: none at all, or backwards, has no frame to show.
    speed: finite(stored.speed, 0) > 0 ? (stored.speed as number) : base.speed,
    volume: atLeast(stored.volume, 0, base.volume),
    opacity: within(stored.opacity, 0, 100, base.opacity),
    fadeIn: atLeast(stored.fadeIn, 0, 0),
    fadeOut: atLeast(stored.fadeOut, 0, 0),
    transitionIn: readTransition(stored.transitionIn),
    transitionOut: readTransition(stored.transitionOut),
    colorCorrection: sameShape({ ...defaultColorCorrection }, stored.colorCorrection),
  };
  delete clip.linkedClipIds;
  delete clip.takeIndex;
  delete clip.lut;
  delete clip.textStyle;
  if (Array.isArray(stored.linkedClipIds)) clip.linkedClipIds = stored.linkedClipIds.filter((id): id is string => typeof id === 'string');
  if (index(stored.takeIndex) !== undefined) clip.takeIndex = stored.takeIndex as number;
  if (typeof stored.lut === 'string' || stored.lut === null) clip.lut = stored.lut;
  // A title always has a style to draw; any other clip keeps one it carries.
  if (type === 'text' || stored.textStyle !== undefined) clip.textStyle = sameShape({ ...defaultTitleStyle }, stored.textStyle);
  return clip;
}

function readTake(stored: Json): AssetTake {
  const take: AssetTake = { url: text(stored.url, ''), path: text(stored.path, ''), createdAt: finite(stored.createdAt, 0) };
  if (typeof stored.thumbnail === 'string') take.thumbnail = stored.thumbnail;
  return take;
}

export function readAsset(stored: Json): EditorAsset {
  const path = text(stored.path, '');
  const asset: EditorAsset = {
    ...stored,
    id: text(stored.id, '') || makeEditorId('asset'),
    createdAt: finite(stored.createdAt, 0),
    type: mediaTypes.has(stored.type as string) ? (stored.type as MediaType) : 'video',
    path,
    url: text(stored.url, path),
    name: text(stored.name, '') || 'Untitled',
    duration: atLeast(stored.duration, 0, 0),
    width: atLeast(stored.width, 0, 0),
    height: atLeast(stored.height, 0, 0),
    source_component: text(stored.source_component, ''),
  };
  for (const key of ['thumbnail', 'prompt'] as const) {
    if (typeof stored[key] !== 'string') delete asset[key];
  }
  delete asset.takes;
  delete asset.activeTakeIndex;
  const takes = records(stored.takes).map(readTake);
  if (takes.length > 0) asset.takes = takes;
  const active = index(stored.activeTakeIndex);
  if (active !== undefined) asset.activeTakeIndex = takes.length > 0 ? Math.min(active, takes.length - 1) : active;
  return asset;
}

export function readTrack(stored: Json, at: number): EditorTrack {
  const kind: EditorTrack['kind'] = stored.kind === 'audio' ? 'audio' : 'video';
  const id = text(stored.id, '') || `${kind === 'audio' ? 'A' : 'V'}${at + 1}`;
  const track = { ...stored, ...sameShape(makeTrack(id, kind), stored), id, kind };
  return { ...track, volume: within(track.volume, 0, 1, 1), height: within(track.height, 30, 200, track.height) };
}

export function readSubtitle(stored: Json): Subtitle {
  return {
    ...stored,
    id: text(stored.id, '') || makeEditorId('sub'),
    start: finite(stored.start, 0),
    end: finite(stored.end, 0),
    text: text(stored.text, ''),
  };
}
