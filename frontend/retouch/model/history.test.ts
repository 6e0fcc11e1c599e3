// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  canRedo,
  canUndo,
  EMPTY_HISTORY,
  isSameImage,
  isSamePicture,
  loadPicture,
  pushHistory,
  redo,
  settleResult,
  startOperation,
  undo,
  type ImageHistory,
} from './history';

const pushes = (s: ImageHistory, ...images: string[]) => images.reduce(pushHistory, s);
const numbered = (n: number) => Array.from({ length: n }, (_, i) => `img${i + 1}`);

describe('history', () => {
  it('keeps the newest 20 of 25 entries and shows the last', () => {
    const s = pushes(loadPicture(EMPTY_HISTORY, 'img0'), ...numbered(24));
    expect(s.history).toEqual(numbered(24).slice(4));
    expect(s).toMatchObject({ historyIndex: 19, currentImage: 'img24' });
  });

  it('undo and redo move the shown entry and stop at the ends', () => {
    const s = pushes(loadPicture(EMPTY_HISTORY, 'a'), 'b', 'c');
    const back = undo(undo(s));
    expect(back).toMatchObject({ historyIndex: 0, currentImage: 'a' });
    expect(canUndo(back)).toBe(false);
    expect(undo(back)).toBe(back);
    const forward = redo(redo(back));
    expect(forward).toMatchObject({ historyIndex: 2, currentImage: 'c' });
    expect(canRedo(forward)).toBe(false);
    expect(redo(forward)).toBe(forward);
  });

  it('a push after two undos drops the undone entries', () => {
    const s = pushHistory(undo(undo(pushes(loadPicture(EMPTY_HISTORY, 'a'), 'b', 'c'))), 'd');
    expect(s).toMatchObject({ history: ['a', 'd'], historyIndex: 1, currentImage: 'd' });
  });

  it('undo on an empty history does nothing', () => {
    expect(undo(EMPTY_HISTORY)).toBe(EMPTY_HISTORY);
    expect(redo(EMPTY_HISTORY)).toBe(EMPTY_HISTORY);
  });

  it('a load starts a history of one entry in a new epoch, other fields kept', () => {
    const s = loadPicture({ ...pushes(loadPicture(EMPTY_HISTORY, 'a'), 'b'), brushSize: 80 }, 'new');
    expect(s).toMatchObject({ history: ['new'], historyIndex: 0, currentImage: 'new', loadEpoch: 2, brushSize: 80 });
  });
});

describe('late answers', () => {
  const start = pushes(loadPicture(EMPTY_HISTORY, 'a'), 'b');

  it('a result of the same picture becomes a new entry, even after other edits', () => {
    const ticket = startOperation(start);
    const meanwhile = pushHistory(start, 'lut');
    expect(settleResult(ticket, meanwhile, 'edit')).toMatchObject({ history: ['a', 'b', 'lut', 'edit'], currentImage: 'edit' });
    expect(isSamePicture(ticket, meanwhile)).toBe(true);
  });

  it('a result started before a load is dropped, and so is its busy-flag cleanup', () => {
    const ticket = startOperation(start);
    const loaded = loadPicture(start, 'other');
    expect(settleResult(ticket, loaded, 'edit')).toBeNull();
    expect(isSamePicture(ticket, loaded)).toBe(false);
  });

  it('a failed load (no loadPicture) leaves running operations valid', () => {
    const ticket = startOperation(start);
    expect(settleResult(ticket, start, 'edit')?.currentImage).toBe('edit');
  });

  it('a mask answer is dropped after any change of the image, undo included', () => {
    const ticket = startOperation(start);
    expect(isSameImage(ticket, start)).toBe(true);
    expect(isSameImage(ticket, undo(start))).toBe(false);
    expect(isSameImage(ticket, pushHistory(start, 'c'))).toBe(false);
    // Reloading the very same picture is still another picture.
    expect(isSameImage(ticket, loadPicture(start, 'b'))).toBe(false);
  });
});
