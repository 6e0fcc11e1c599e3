// The timeline's pointer gestures over the editor store: a press picks the tool's drag, moves
// apply it through the store's actions, a release ends it. No React here, so each tool's
// behaviour can be driven press by press in tests.
import { collectLinkedClips, type EditorClip } from '../../model';
import type { EditorState } from '../../store/editorState';
import { dragForPress, dragTarget, pressTarget, rippleFollowers, sameTarget, snapperFor, type DragOrigin, type DragTarget } from './drag';
import { hitTest, trackIndexAt, xToTime } from './geometry';

export interface EditorStoreApi {
  getState(): EditorState;
}

export interface PointerPress {
  /** Track-area pixels. */
  x: number;
  y: number;
  shiftKey: boolean;
  button: number;
}

export type Gesture =
  | { kind: 'lasso'; /** Selection held at the press, kept by a Shift lasso. */ kept: string[] }
  | {
      kind: 'drag';
      origin: DragOrigin;
      startX: number;
      snap: (t: number) => number;
      /** Where the clip stands now; each move applies the change from here. */
      applied: DragTarget;
      /** Taken before the first change, so a plain click leaves undo and redo as they were. */
      undoTaken: boolean;
    };

function sourceLengthOf(s: EditorState, clipId: string): number | null {
  const clip = s.clips.find((c) => c.id === clipId);
  if (!clip || (clip.type !== 'video' && clip.type !== 'audio')) return null;
  const asset = s.assets.find((a) => a.id === clip.assetId);
  return asset && asset.duration > 0 ? asset.duration : null;
}

/** A left-button press in the track area; returns the gesture it starts, if any. */
export function pressTrackArea(store: EditorStoreApi, press: PointerPress): Gesture | null {
  if (press.button !== 0) return null;
  const s = store.getState();
  const view = { zoomLevel: s.zoomLevel, scrollOffset: s.scrollOffset };
  const hit = hitTest(s.clips, s.tracks, press.x, press.y, view);
  if (s.activeTool === 'blade') {
    if (hit) s.splitClip(hit.clip.id, xToTime(press.x, view));
    return null;
  }
  if (s.activeTool === 'track-select-forward') {
    if (hit) {
      for (const c of s.clips) {
        if (c.trackIndex === hit.clip.trackIndex && c.startTime >= hit.clip.startTime) {
          // Adds only: an already selected clip stays selected.
          if (!store.getState().selectedClipIds.has(c.id)) store.getState().selectClip(c.id, true);
        }
      }
    }
    return null;
  }
  if (!hit) {
    const kept = press.shiftKey ? [...s.selectedClipIds] : [];
    if (!press.shiftKey) s.deselectAll();
    s.setLassoRect({ startX: press.x, startY: press.y, currentX: press.x, currentY: press.y });
    return { kind: 'lasso', kept };
  }
  const clip = hit.clip;
  if (!press.shiftKey && !s.selectedClipIds.has(clip.id)) s.deselectAll();
  store.getState().selectClip(clip.id, press.shiftKey);
  store.getState().setInspectedClip(clip.id);
  const kind = dragForPress(s.activeTool, hit.edge);
  if (!kind) return null;
  const now = store.getState();
  const origin: DragOrigin = {
    kind,
    clip: { ...clip },
    sourceLength: sourceLengthOf(now, clip.id),
    followers: now.activeTool === 'ripple' ? rippleFollowers(now.clips, clip) : [],
  };
  const snap = snapperFor(
    { enabled: now.snapEnabled, playhead: now.playheadPosition, clips: now.clips, inPoint: now.inPoint, outPoint: now.outPoint },
    clip.id,
  );
  return { kind: 'drag', origin, startX: press.x, snap, applied: pressTarget(origin), undoTaken: false };
}

const noClips: ReadonlySet<string> = new Set();

/** The clips a gesture moves whole as the pointer goes: a move or a slide carries the clip's link group. */
export function liftedClips(gesture: Gesture | null, clips: readonly EditorClip[]): ReadonlySet<string> {
  if (gesture?.kind !== 'drag') return noClips;
  const { kind, clip } = gesture.origin;
  return kind === 'move' || kind === 'slide' ? collectLinkedClips([clip.id], clips) : noClips;
}

/** The pointer moved to (x, y) of the track area while the gesture runs. */
export function dragTo(store: EditorStoreApi, gesture: Gesture, x: number, y: number): void {
  const s = store.getState();
  if (gesture.kind === 'lasso') {
    if (s.lassoRect) s.setLassoRect({ ...s.lassoRect, currentX: x, currentY: y });
    return;
  }
  const { origin } = gesture;
  const target = dragTarget(origin, (x - gesture.startX) / s.zoomLevel, gesture.snap, trackIndexAt(s.tracks, y));
  if (sameTarget(target, gesture.applied)) return;
  if (origin.kind === 'move') {
    const track = s.tracks[target.trackIndex];
    const fits = !!track && (origin.clip.type === 'audio') === (track.kind === 'audio');
    if (!fits || !s.clips.some((c) => c.id === origin.clip.id)) return;
  }
  takeUndo(store, gesture);
  applyTarget(store, gesture, target);
  gesture.applied = target;
}

/** One move of a drag, through the store's editing operations. */
function applyTarget(store: EditorStoreApi, gesture: Extract<Gesture, { kind: 'drag' }>, target: DragTarget) {
  const { origin, applied } = gesture;
  const id = origin.clip.id;
  const s = store.getState();
  const change = target.at - applied.at;
  const pull = (seconds: number) => {
    for (const follower of origin.followers) store.getState().slideClip(follower, seconds);
  };
  switch (origin.kind) {
    case 'move':
      return s.moveClip(id, target.at, target.trackIndex);
    case 'slide':
      return s.slideClip(id, change);
    case 'slip':
      return s.slipClip(id, change);
    case 'trim-right':
      s.trimClipEnd(id, target.at);
      return pull(change);
    case 'trim-left': {
      if (origin.followers.length === 0) return s.trimClipStart(id, target.at);
      // A ripple trim keeps the clip's start: trimmed, slid back, and what follows pulled in.
      const start = s.clips.find((c) => c.id === id)?.startTime ?? origin.clip.startTime;
      s.trimClipStart(id, start + change);
      store.getState().slideClip(id, -change);
      return pull(-change);
    }
  }
}

function takeUndo(store: EditorStoreApi, gesture: Extract<Gesture, { kind: 'drag' }>) {
  if (gesture.undoTaken) return;
  store.getState().pushUndo();
  gesture.undoTaken = true;
}

/** The button came up: a lasso selects what it covers, a Shift lasso on top of what was selected. */
export function release(store: EditorStoreApi, gesture: Gesture): void {
  if (gesture.kind !== 'lasso') return;
  store.getState().commitLasso();
  for (const id of gesture.kept) {
    if (!store.getState().selectedClipIds.has(id)) store.getState().selectClip(id, true);
  }
}

/** Where the move ghost lies, and whether the clip's kind fits the track under the pointer. */
export function moveGhost(store: EditorStoreApi, gesture: Gesture, x: number, y: number) {
  if (gesture.kind !== 'drag' || gesture.origin.kind !== 'move') return null;
  const s = store.getState();
  const k = trackIndexAt(s.tracks, y);
  const track = s.tracks[k];
  if (!track) return null;
  const start = gesture.snap(Math.max(0, gesture.origin.clip.startTime + (x - gesture.startX) / s.zoomLevel));
  return { start, trackIndex: k, valid: (gesture.origin.clip.type === 'audio') === (track.kind === 'audio') };
}
