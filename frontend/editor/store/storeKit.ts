// What every part of the editor store builds on: the state, the client, the undo history and
// the rule that a change marks the document dirty and schedules its save.
import type { StoreApi } from 'zustand';
import type * as editorClient from '../editorClient';
import * as model from '../model';
import type { EditState } from '../model';
import type { EditorState } from './editorState';

export type EditorClientApi = typeof editorClient;

export interface StoreKit {
  set: StoreApi<EditorState>['setState'];
  get: () => EditorState;
  client: EditorClientApi;
  /** Sets isDirty and (re)starts the wait before the automatic save. */
  markDirty(): void;
  /** Runs a model operation on the timeline and selection; "undo" snapshots before it, "dirty" marks after. */
  edit(op: (s: EditState) => EditState, how: { undo: boolean; dirty: boolean }): void;
}

export function editStateOf(s: EditorState): EditState {
  return {
    tracks: s.tracks,
    clips: s.clips,
    assets: s.assets,
    subtitles: s.subtitles,
    selectedClipIds: s.selectedClipIds,
    inspectedClipId: s.inspectedClipId,
  };
}

/** The store's fields after an operation: only the parts of the edit state it changed. */
export function changedParts(before: EditState, after: EditState): Partial<EditState> {
  const changes: Partial<EditState> = {};
  for (const key of Object.keys(after) as (keyof EditState)[]) {
    if (after[key] !== before[key]) (changes as Record<string, unknown>)[key] = after[key];
  }
  return changes;
}

export function historyOf(s: EditorState): model.UndoHistory {
  return { undoStack: s.undoStack, redoStack: s.redoStack };
}

export function makeKit(set: StoreKit['set'], get: StoreKit['get'], client: EditorClientApi, markDirty: () => void): StoreKit {
  return {
    set,
    get,
    client,
    markDirty,
    edit(op, { undo, dirty }) {
      const s = get();
      const before = editStateOf(s);
      const after = op(before);
      const history = undo ? model.pushUndo(historyOf(s), before) : undefined;
      set({ ...changedParts(before, after), ...history });
      if (dirty) markDirty();
    },
  };
}
