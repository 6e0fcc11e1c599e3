// Edits of the open document. Each runs the model's pure operation; which of them take their
// own undo snapshot and which leave it to the caller (a drag snapshots once when it begins)
// is fixed per action.
import * as model from '../model';
import type { EditorActions } from './editorState';
import { editStateOf, historyOf, type StoreKit } from './storeKit';

type EditActions = Pick<
  EditorActions,
  | 'addAsset'
  | 'removeAsset'
  | 'addTakeToAsset'
  | 'setAssetActiveTake'
  | 'deleteTakeFromAsset'
  | 'addClip'
  | 'addClipFromAsset'
  | 'removeClip'
  | 'updateClip'
  | 'moveClip'
  | 'trimClipStart'
  | 'trimClipEnd'
  | 'splitClip'
  | 'slipClip'
  | 'slideClip'
  | 'rippleDelete'
  | 'duplicateClips'
  | 'setTransition'
  | 'selectClip'
  | 'deselectAll'
  | 'selectAll'
  | 'cutClips'
  | 'copyClips'
  | 'pasteClips'
  | 'importSrt'
  | 'addTrack'
  | 'setTrackMuted'
  | 'setTrackSolo'
  | 'setTrackLocked'
  | 'commitLasso'
  | 'detectGaps'
  | 'pushUndo'
  | 'undo'
  | 'redo'
  | 'getTotalDuration'
  | 'getClipAtTime'
>;

const undoable = { undo: true, dirty: true };
const dirtyOnly = { undo: false, dirty: true };
const viewOnly = { undo: false, dirty: false };

export function editActions(kit: StoreKit): EditActions {
  const { set, get, edit, markDirty } = kit;

  const step = (direction: typeof model.undo) => {
    const s = get();
    const stepped = direction(editStateOf(s), historyOf(s));
    if (!stepped) return;
    set({ ...stepped.state, ...stepped.history });
    markDirty();
  };

  return {
    addAsset(asset) {
      let added!: model.EditorAsset;
      edit((s) => {
        const result = model.addAsset(s, asset);
        added = result.asset;
        return result.state;
      }, dirtyOnly);
      return added;
    },
    removeAsset: (id) => edit((s) => model.removeAsset(s, id), dirtyOnly),
    addTakeToAsset: (assetId, take) => edit((s) => model.addTakeToAsset(s, assetId, take), dirtyOnly),
    setAssetActiveTake: (assetId, index) => edit((s) => model.setAssetActiveTake(s, assetId, index), dirtyOnly),
    deleteTakeFromAsset: (assetId, index) => edit((s) => model.deleteTakeFromAsset(s, assetId, index), dirtyOnly),

    addClip(clip) {
      let id = '';
      edit((s) => {
        const added = model.addClip(s, clip);
        id = added.id;
        return added.state;
      }, undoable);
      return id;
    },

    addClipFromAsset(item, trackId, startTime) {
      const s = get();
      const placed = model.addClipFromAsset(editStateOf(s), item, trackId, startTime);
      if (!placed.id) return '';
      // One undo step per clip added: the first undo takes the sound away, the next the picture.
      let history = historyOf(s);
      for (const point of placed.undoPoints) history = model.pushUndo(history, point);
      set({ ...placed.state, ...history });
      markDirty();
      return placed.id;
    },

    removeClip: (id) => edit((s) => model.removeClip(s, id), undoable),
    updateClip: (id, changes) => edit((s) => model.updateClip(s, id, changes), dirtyOnly),
    moveClip: (id, startTime, trackIndex) => edit((s) => model.moveClip(s, id, startTime, trackIndex), dirtyOnly),
    trimClipStart: (id, newStart) => edit((s) => model.trimClipStart(s, id, newStart), dirtyOnly),
    trimClipEnd: (id, newEnd) => edit((s) => model.trimClipEnd(s, id, newEnd), dirtyOnly),
    splitClip(id, time) {
      const clip = get().clips.find((c) => c.id === id);
      // Only a cut strictly inside the clip changes anything, and only then is there a step to undo.
      if (!clip || time <= clip.startTime || time >= model.clipEnd(clip)) return;
      edit((s) => model.splitClip(s, id, time), undoable);
    },
    slipClip: (id, delta) => edit((s) => model.slipClip(s, id, delta), dirtyOnly),
    slideClip: (id, delta) => edit((s) => model.slideClip(s, id, delta), dirtyOnly),
    rippleDelete: (ids) => edit((s) => model.rippleDelete(s, [...ids]), undoable),
    duplicateClips(ids) {
      let copies: string[] = [];
      edit((s) => {
        const result = model.duplicateClips(s, ids);
        copies = result.ids;
        return result.state;
      }, undoable);
      return copies;
    },
    setTransition: (id, side, transition) => edit((s) => model.setTransition(s, id, side, transition), undoable),

    selectClip: (id, additive = false) => edit((s) => model.selectClip(s, id, additive), viewOnly),
    deselectAll: () => edit(model.deselectAll, viewOnly),
    selectAll: () => edit(model.selectAll, viewOnly),
    copyClips() {
      const clipboard = model.copyClips(editStateOf(get()));
      if (clipboard) set({ clipboard });
    },
    cutClips() {
      const clipboard = model.copyClips(editStateOf(get()));
      if (!clipboard) return;
      set({ clipboard });
      edit((s) => model.rippleDelete(s, [...s.selectedClipIds]), undoable);
    },
    pasteClips(time) {
      const { clipboard, playheadPosition } = get();
      if (!clipboard || clipboard.clips.length === 0) return;
      edit((s) => model.pasteClips(s, clipboard, time ?? playheadPosition), undoable);
    },

    importSrt(text) {
      const subtitles = model.parseSrt(text);
      if (subtitles.length > 0) edit((s) => model.replaceSubtitles(s, subtitles), undoable);
      return subtitles.length;
    },

    addTrack: (kind) => edit((s) => model.addTrack(s, kind), dirtyOnly),
    setTrackMuted: (id, muted) => edit((s) => model.updateTrack(s, id, { muted }), dirtyOnly),
    setTrackSolo: (id, solo) => edit((s) => model.updateTrack(s, id, { solo }), dirtyOnly),
    setTrackLocked: (id, locked) => edit((s) => model.updateTrack(s, id, { locked }), viewOnly),

    commitLasso() {
      const { lassoRect, zoomLevel, scrollOffset } = get();
      if (!lassoRect) return;
      edit((s) => model.selectInRect(s, lassoRect, { zoomLevel, scrollOffset }), viewOnly);
      set({ lassoRect: null });
    },
    detectGaps: (trackId) => model.detectGaps(get().clips, get().tracks, trackId),

    pushUndo() {
      const s = get();
      set(model.pushUndo(historyOf(s), editStateOf(s)));
    },
    undo: () => step(model.undo),
    redo: () => step(model.redo),

    getTotalDuration: () => model.getTotalDuration(get().clips),
    getClipAtTime: (time, trackId) => model.getClipAtTime(get().clips, get().tracks, time, trackId),
  };
}
