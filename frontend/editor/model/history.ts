// Undo and redo over snapshots of the timeline. Selection, playhead, subtitle style and
// ducking are not part of a snapshot; after a step back or forth the selection keeps only
// clips that still exist. Every edit makes new arrays and records and never changes one in
// place, so a snapshot is the timeline's parts as they stand: nothing is copied, and the
// first step of a drag over thousands of clips costs no more than the others.
import { pruneSelection } from './operations/selection';
import type { EditorTimeline, EditState } from './records';

export type UndoSnapshot = EditorTimeline;

export interface UndoHistory {
  undoStack: UndoSnapshot[];
  redoStack: UndoSnapshot[];
}

export const undoLimit = 50;

export const emptyHistory = (): UndoHistory => ({ undoStack: [], redoStack: [] });

export function takeSnapshot({ tracks, clips, assets, subtitles }: EditorTimeline): UndoSnapshot {
  return { tracks, clips, assets, subtitles };
}

/** Records the timeline before an edit; a new edit makes the undone steps unreachable. */
export function pushUndo(history: UndoHistory, current: EditorTimeline): UndoHistory {
  return { undoStack: [...history.undoStack.slice(-(undoLimit - 1)), takeSnapshot(current)], redoStack: [] };
}

export interface Stepped<S> {
  state: S;
  history: UndoHistory;
}

function restore<S extends EditState>(s: S, snapshot: UndoSnapshot): S {
  return pruneSelection({ ...s, ...snapshot });
}

/** null when there is nothing to undo. */
export function undo<S extends EditState>(s: S, history: UndoHistory): Stepped<S> | null {
  const previous = history.undoStack.at(-1);
  if (!previous) return null;
  return {
    state: restore(s, previous),
    history: { undoStack: history.undoStack.slice(0, -1), redoStack: [...history.redoStack, takeSnapshot(s)] },
  };
}

/** null when there is nothing to redo. */
export function redo<S extends EditState>(s: S, history: UndoHistory): Stepped<S> | null {
  const next = history.redoStack.at(-1);
  if (!next) return null;
  return {
    state: restore(s, next),
    history: { undoStack: [...history.undoStack, takeSnapshot(s)], redoStack: history.redoStack.slice(0, -1) },
  };
}
