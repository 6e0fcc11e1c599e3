// The timeline's drags as pure arithmetic. Every value is computed from the clip as it was
// at the press, never from the previous move, so dragging out and back restores the clip.
import { collectLinkedClips, minClipDuration, snapToEdge, type EditorClip, type SnapTargets } from '../../model';
import type { EditorTool } from '../../store/editorState';
import type { ClipEdge } from './geometry';

export type DragKind = 'move' | 'trim-left' | 'trim-right' | 'slip' | 'slide';

/** The drag a press on a clip starts with a tool, if any. */
export function dragForPress(tool: EditorTool, edge: ClipEdge): DragKind | null {
  const trim: DragKind | null = edge === 'left' ? 'trim-left' : edge === 'right' ? 'trim-right' : null;
  switch (tool) {
    case 'select':
      return trim ?? 'move';
    case 'ripple':
      return trim;
    case 'slip':
      return 'slip';
    case 'slide':
      return 'slide';
    default:
      return null;
  }
}

type Timing = Pick<EditorClip, 'id' | 'startTime' | 'duration' | 'trimStart' | 'speed' | 'trackIndex' | 'type'>;

export interface DragOrigin {
  kind: DragKind;
  clip: Timing;
  /** Source seconds the clip's media has; null where it has no end (pictures, titles, unknown). */
  sourceLength: number | null;
  /** With the ripple tool: the clips after the dragged one on its track, as they were. */
  followers: readonly Pick<EditorClip, 'id' | 'startTime'>[];
}

/** Snap targets without the dragged clip and its link group, whose edges would hold it in place. */
export function snapperFor(targets: SnapTargets, clipId: string): (t: number) => number {
  const group = collectLinkedClips([clipId], targets.clips);
  const others = { ...targets, clips: targets.clips.filter((c) => !group.has(c.id)) };
  return (t) => snapToEdge(t, others);
}

export interface DragResult {
  /** New values of the dragged clip. */
  clip: Partial<Pick<EditorClip, 'startTime' | 'duration' | 'trimStart' | 'trackIndex'>>;
  /** New starts of the clips a ripple trim pushes along. */
  followers: { id: string; startTime: number }[];
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/**
 * Where a drag puts the clip after the pointer travelled `seconds` from the press. `trackIndex`
 * is the track under the pointer, read by a move only.
 */
export function dragResult(
  origin: DragOrigin,
  seconds: number,
  snap: (t: number) => number,
  trackIndex = origin.clip.trackIndex,
): DragResult {
  const { clip, sourceLength } = origin;
  const end = clip.startTime + clip.duration;
  const none: DragResult['followers'] = [];
  switch (origin.kind) {
    case 'move':
      return { clip: { startTime: snap(Math.max(0, clip.startTime + seconds)), trackIndex }, followers: none };
    case 'slide':
      return { clip: { startTime: snap(Math.max(0, clip.startTime + seconds)) }, followers: none };
    case 'slip': {
      const latest = sourceLength === null ? Infinity : Math.max(0, sourceLength - clip.duration * clip.speed);
      return { clip: { trimStart: clamp(clip.trimStart + seconds * clip.speed, 0, Math.max(clip.trimStart, latest)) }, followers: none };
    }
    case 'trim-left': {
      // Not before the source's first frame, nor past the clip's own end.
      const earliest = Math.max(0, clip.startTime - clip.trimStart / clip.speed);
      const start = clamp(snap(Math.max(0, clip.startTime + seconds)), earliest, end - minClipDuration);
      const duration = end - start;
      const trimStart = Math.max(0, clip.trimStart + (start - clip.startTime) * clip.speed);
      if (origin.followers.length === 0) return { clip: { startTime: start, duration, trimStart }, followers: none };
      // A ripple trim keeps the clip's start and pulls what follows by the length it lost.
      const shift = duration - clip.duration;
      return { clip: { duration, trimStart }, followers: shifted(origin.followers, shift) };
    }
    case 'trim-right': {
      const latest = sourceLength === null ? Infinity : clip.startTime + Math.max(0, sourceLength - clip.trimStart) / clip.speed;
      const newEnd = clamp(snap(end + seconds), clip.startTime + minClipDuration, Math.max(latest, clip.startTime + minClipDuration));
      return { clip: { duration: newEnd - clip.startTime }, followers: shifted(origin.followers, newEnd - end) };
    }
  }
}

const shifted = (followers: DragOrigin['followers'], shift: number) =>
  followers.map((f) => ({ id: f.id, startTime: Math.max(0, f.startTime + shift) }));

/** The clips a ripple trim of this clip pushes: later clips on its track, outside its link group. */
export function rippleFollowers(clips: readonly EditorClip[], clip: Timing): DragOrigin['followers'] {
  const group = collectLinkedClips([clip.id], clips);
  const end = clip.startTime + clip.duration;
  return clips
    .filter((c) => c.trackIndex === clip.trackIndex && !group.has(c.id) && c.startTime >= end - 1e-9)
    .map((c) => ({ id: c.id, startTime: c.startTime }));
}

/** Whether a result changes anything, so a press that moves nothing leaves the history alone. */
export function changesClips(clipId: string, result: DragResult, clips: readonly EditorClip[]): boolean {
  const byId = new Map(clips.map((c) => [c.id, c]));
  const differs = (id: string, values: Partial<Record<keyof EditorClip, number>>) => {
    const current = byId.get(id);
    if (!current) return false;
    return Object.entries(values).some(([key, value]) => Math.abs((current[key as keyof EditorClip] as number) - value) > 1e-9);
  };
  return differs(clipId, result.clip) || result.followers.some((f) => differs(f.id, { startTime: f.startTime }));
}
