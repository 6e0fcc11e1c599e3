// Small timelines for the model's tests. Default tracks: 0 V2, 1 V1, 2 A1, 3 A2.
import { copyDefaultTracks, newClipValues } from '../defaults';
import type { EditorClip, EditState, IdMaker } from '../records';

export const V2 = 0;
export const V1 = 1;
export const A1 = 2;
export const A2 = 3;

/** A media clip; audio on audio tracks, video elsewhere, unless the overrides say otherwise. */
export function clip(id: string, trackIndex: number, startTime: number, duration: number, over: Partial<EditorClip> = {}): EditorClip {
  return {
    ...newClipValues(),
    id,
    assetId: null,
    sourcePath: `/media/${id}.mp4`,
    type: trackIndex >= A1 ? 'audio' : 'video',
    trackIndex,
    startTime,
    duration,
    ...over,
  };
}

/** Links the clips both ways, as placing a video with its sound does. */
export function linked(a: EditorClip, b: EditorClip): [EditorClip, EditorClip] {
  return [
    { ...a, linkedClipIds: [b.id] },
    { ...b, linkedClipIds: [a.id] },
  ];
}

export function timeline(clips: EditorClip[], over: Partial<EditState> = {}): EditState {
  return { tracks: copyDefaultTracks(), clips, assets: [], subtitles: [], selectedClipIds: new Set(), inspectedClipId: null, ...over };
}

/** Ids "<prefix>-n1", "<prefix>-n2", … so expected timelines can be written out. */
export function sequentialIds(): IdMaker {
  let n = 0;
  return (prefix) => `${prefix}-n${++n}`;
}

/** Start, track and length of each clip by id: what most operations change. */
export function layout(s: Pick<EditState, 'clips'>): Record<string, [track: number, start: number, duration: number]> {
  return Object.fromEntries(s.clips.map((c) => [c.id, [c.trackIndex, c.startTime, c.duration]]));
}

/** Freezes the value and everything it holds, so a change in place throws. */
export function deepFreeze<T>(value: T): T {
  if (value && typeof value === 'object' && !(value instanceof Set) && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const inner of Object.values(value)) deepFreeze(inner);
  }
  return value;
}
