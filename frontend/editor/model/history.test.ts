import { describe, expect, it } from 'vitest';
import { emptyHistory, pushUndo, redo, undo, undoLimit } from './history';
import * as model from './index';
import type { EditorAsset, EditState } from './records';
import { A1, V1, V2, clip, deepFreeze, linked, sequentialIds, timeline } from './testing/fixtures';

describe('undo history', () => {
  it('keeps the newest 50 steps: the 51st drops the oldest', () => {
    let history = emptyHistory();
    for (let n = 0; n <= undoLimit; n++) history = pushUndo(history, timeline([clip(`c${n}`, V1, 0, 1)]));
    expect(history.undoStack).toHaveLength(undoLimit);
    expect(history.undoStack[0].clips[0].id).toBe('c1');
  });

  it('after an undo, a new edit empties the redo stack', () => {
    const s0 = timeline([]);
    const s1 = timeline([clip('a', V1, 0, 1)]);
    const undone = undo(s1, pushUndo(emptyHistory(), s0))!;
    expect(undone.history.redoStack).toHaveLength(1);
    expect(pushUndo(undone.history, undone.state).redoStack).toEqual([]);
    expect(undo(s0, emptyHistory())).toBeNull();
    expect(redo(s0, emptyHistory())).toBeNull();
  });

  // A snapshot holds the timeline's own arrays and records, so an edit that changed one in
  // place would change the past too. Every operation runs here on a deeply frozen timeline:
  // a change in place throws.
  const frozen = () => {
    const [v, a] = linked(clip('v', V1, 0, 4), clip('a', A1, 0, 4));
    const asset: EditorAsset = {
      ...{ id: 'as', createdAt: 1, type: 'video', path: '/media/as.mp4', url: '/media/as.mp4', name: 'as' },
      ...{ duration: 8, width: 64, height: 64, source_component: '', activeTakeIndex: 0 },
      takes: [
        { url: '/t1.mp4', path: '/t1.mp4', createdAt: 1 },
        { url: '/t2.mp4', path: '/t2.mp4', createdAt: 2 },
      ],
    };
    const subtitles = [{ id: 's', start: 0, end: 1, text: 'hi' }];
    return deepFreeze(timeline([v, a, clip('w', V1, 6, 2), clip('t', V2, 1, 2, { type: 'text' })], { assets: [asset], subtitles }));
  };
  const board = model.copyClips({ ...frozen(), selectedClipIds: new Set(['v', 'w']) })!;
  const edits: [string, (s: EditState) => EditState][] = [
    ['move', (s) => model.moveClip(s, 'v', 2, V2)],
    ['trim start', (s) => model.trimClipStart(s, 'v', 1)],
    ['trim end', (s) => model.trimClipEnd(s, 'w', 7)],
    ['slip', (s) => model.slipClip(s, 'v', 0.5)],
    ['slide', (s) => model.slideClip(s, 'w', -1)],
    ['split', (s) => model.splitClip(s, 'v', 2)],
    ['duplicate', (s) => model.duplicateClips(s, ['v', 'w']).state],
    ['update', (s) => model.updateClip(s, 'v', { volume: 0.5, colorCorrection: { ...s.clips[0].colorCorrection, contrast: 10 } })],
    ['transition', (s) => model.setTransition(s, 'v', 'out', { type: 'dissolve', duration: 1 })],
    ['add', (s) => model.addClip(s, clip('n', V1, 9, 1)).state],
    ['remove', (s) => model.removeClip(s, 'v')],
    ['ripple delete', (s) => model.rippleDelete(s, ['v'])],
    ['paste', (s) => model.pasteClips(s, board, 10)],
    ['place from the pool', (s) => model.addClipFromAsset(s, { path: '/media/new.mp4', type: 'video', duration: 3 }, 'V1', 12).state],
    ['add track', (s) => model.addTrack(s, 'audio')],
    ['mute track', (s) => model.updateTrack(s, 'A1', { muted: true })],
    ['add asset', (s) => model.addAsset(s, { ...s.assets[0], path: '/media/b.mp4' }).state],
    ['remove asset', (s) => model.removeAsset(s, 'as')],
    ['add take', (s) => model.addTakeToAsset(s, 'as', { url: '/t3.mp4', path: '/t3.mp4' })],
    ['pick take', (s) => model.setAssetActiveTake(s, 'as', 1)],
    ['delete take', (s) => model.deleteTakeFromAsset(s, 'as', 0)],
    ['subtitles', (s) => model.replaceSubtitles(s, [{ id: 'x', start: 2, end: 3, text: 'new' }])],
  ];
  it.each(edits)('%s leaves the timeline it was given as it was, so the snapshot before it stays true', (_, edit) => {
    const before = frozen();
    const history = pushUndo(emptyHistory(), before);
    const after = edit(before);
    expect(after).not.toEqual(before);
    expect(undo(after, history)!.state).toEqual(model.pruneSelection(before));
  });

  it('undo and redo leave no selected or inspected clip that does not exist', () => {
    const before = timeline([clip('c', V1, 0, 4)]);
    const history = pushUndo(emptyHistory(), before);
    const cut = model.selectClip(model.splitClip(before, 'c', 2, sequentialIds()), 'clip-n1');
    expect(cut.inspectedClipId).toBe('clip-n1');

    const undone = undo(cut, history)!;
    expect(undone.state.selectedClipIds).toEqual(new Set());
    expect(undone.state.inspectedClipId).toBeNull();

    // Selecting the surviving clip, then redoing: the selection stays valid.
    const redone = redo(model.selectClip(undone.state, 'c'), undone.history)!;
    expect(redone.state.selectedClipIds).toEqual(new Set(['c']));
    expect(redone.state.clips.map((c) => c.id)).toEqual(['c', 'clip-n1']);
  });
});
