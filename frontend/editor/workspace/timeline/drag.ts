// Where a timeline drag puts the pointer's edge, as limits and snapping over the clip as it was
// at the press. What an edge does to a clip (its duration, its source in point) is the model's
// rule, applied through the store's trim, slip and slide operations.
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
  /** With the ripple tool: the clips after the dragged one on its track. */
  followers: readonly string[];
}

/** Snap targets without the dragged clip and its link group, whose edges would hold it in place. */
export function snapperFor(targets: SnapTargets, clipId: string): (t: number) => number {
  const group = collectLinkedClips([clipId], targets.clips);
  const others = { ...targets, clips: targets.clips.filter((c) => !group.has(c.id)) };
  return (t) => snapToEdge(t, others);
}

/**
 * Where the pointer holds the drag: for a move, a slide or a left trim the clip's new start,
 * for a right trim its new end, for a slip the timeline seconds the source has travelled under
 * the clip. `trackIndex` is the track a move goes to.
 */
export interface DragTarget {
  at: number;
  trackIndex: number;
}

/** The target before the pointer has moved. */
export function pressTarget(origin: DragOrigin): DragTarget {
  const { clip } = origin;
  const at = origin.kind === 'trim-right' ? clip.startTime + clip.duration : origin.kind === 'slip' ? 0 : clip.startTime;
  return { at, trackIndex: clip.trackIndex };
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The target after the pointer travelled `seconds` from the press, over the track `trackIndex`. */
export function dragTarget(
  origin: DragOrigin,
  seconds: number,
  snap: (t: number) => number,
  trackIndex = origin.clip.trackIndex,
): DragTarget {
  const { clip, sourceLength } = origin;
  const end = clip.startTime + clip.duration;
  const keep = clip.trackIndex;
  switch (origin.kind) {
    case 'move':
      return { at: snap(Math.max(0, clip.startTime + seconds)), trackIndex };
    case 'slide':
      return { at: snap(Math.max(0, clip.startTime + seconds)), trackIndex: keep };
    case 'slip': {
      // The source stays within the file: not before its first frame, not past its last.
      const room = sourceLength === null ? Infinity : Math.max(0, sourceLength - clip.duration * clip.speed - clip.trimStart);
      return { at: clamp(seconds, -clip.trimStart / clip.speed, room / clip.speed), trackIndex: keep };
    }
    case 'trim-left': {
      // Not before the source's first frame, nor past the clip's own end.
      const earliest = Math.max(0, clip.startTime - clip.trimStart / clip.speed);
      return { at: clamp(snap(Math.max(0, clip.startTime + seconds)), earliest, end - minClipDuration), trackIndex: keep };
    }
    case 'trim-right': {
      const shortest = clip.startTime + minClipDuration;
      const latest = sourceLength === null ? Infinity : clip.startTime + Math.max(0, sourceLength - clip.trimStart) / clip.speed;
      return { at: clamp(snap(end + seconds), shortest, Math.max(latest, shortest)), trackIndex: keep };
    }
  }
}

export const sameTarget = (a: DragTarget, b: DragTarget) => Math.abs(a.at - b.at) <= 1e-9 && a.trackIndex === b.trackIndex;

/** The clips a ripple trim of this clip pushes: later clips on its track, outside its link group. */
export function rippleFollowers(clips: readonly EditorClip[], clip: Timing): string[] {
  const group = collectLinkedClips([clip.id], clips);
  const end = clip.startTime + clip.duration;
  return clips.filter((c) => c.trackIndex === clip.trackIndex && !group.has(c.id) && c.startTime >= end - 1e-9).map((c) => c.id);
}
