import { describe, expect, it } from 'vitest';
import { emptyHistory, pushUndo, redo, undo, undoLimit } from './history';
import { splitClip } from './operations/clips';
import { selectClip } from './operations/selection';
import { V1, clip, sequentialIds, timeline } from './testing/fixtures';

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

  it('snapshots are copies: changing the live timeline later does not change the past', () => {
    const s = timeline([clip('a', V1, 0, 1)]);
    const history = pushUndo(emptyHistory(), s);
    s.clips[0].startTime = 9;
    expect(history.undoStack[0].clips[0].startTime).toBe(0);
  });

  it('undo and redo leave no selected or inspected clip that does not exist', () => {
    const before = timeline([clip('c', V1, 0, 4)]);
    const history = pushUndo(emptyHistory(), before);
    const cut = selectClip(splitClip(before, 'c', 2, sequentialIds()), 'clip-n1');
    expect(cut.inspectedClipId).toBe('clip-n1');

    const undone = undo(cut, history)!;
    expect(undone.state.selectedClipIds).toEqual(new Set());
    expect(undone.state.inspectedClipId).toBeNull();

    // Selecting the surviving clip, then redoing: the selection stays valid.
    const redone = redo(selectClip(undone.state, 'c'), undone.history)!;
    expect(redone.state.selectedClipIds).toEqual(new Set(['c']));
    expect(redone.state.clips.map((c) => c.id)).toEqual(['c', 'clip-n1']);
  });
});
