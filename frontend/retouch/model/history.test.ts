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
  HISTORY_BYTES,
  type ImageHistory,
} from './history';
import type { Picture } from './picture';

const named = new Map<string, Picture>();
/** One stand-in picture per name (1 pixel unless sized), so entries compare by identity. */
const P = (name: string, width = 1, height = 1) => {
  if (!named.has(name)) named.set(name, { width, height, name } as Picture);
  return named.get(name)!;
};
const pushes = (s: ImageHistory, ...images: Picture[]) => images.reduce(pushHistory, s);
const numbered = (n: number) => Array.from({ length: n }, (_, i) => P(`img${i + 1}`));

describe('history', () => {
  it('keeps the newest 20 of 25 entries and shows the last', () => {
    const s = pushes(loadPicture(EMPTY_HISTORY, P('img0')), ...numbered(24));
    expect(s.history).toEqual(numbered(24).slice(4));
    expect(s).toMatchObject({ historyIndex: 19, currentImage: P('img24') });
  });

  it.each([
    // 12 MP: 48 MB an entry, so 11 fit in 512 MiB.
    ['12 MP entries', 4000, 3000, 11],
    // 100 MP: 400 MB, only the newest stays.
    ['100 MP entries', 10000, 10000, 1],
    ['small entries, held by the count', 640, 480, 20],
  ])('%s: the entries kept fit the byte bound', (_n, width, height, kept) => {
    const big = Array.from({ length: 25 }, (_, i) => P(`${width}-${i}`, width, height));
    const s = pushes(loadPicture(EMPTY_HISTORY, big[0]), ...big.slice(1));
    expect(s.history).toEqual(big.slice(-kept));
    expect(s.currentImage).toBe(big[24]);
    expect(kept === 1 || s.history.length * width * height * 4 <= HISTORY_BYTES).toBe(true);
  });

  it('undo and redo move the shown entry and stop at the ends', () => {
    const s = pushes(loadPicture(EMPTY_HISTORY, P('a')), P('b'), P('c'));
    const back = undo(undo(s));
    expect(back).toMatchObject({ historyIndex: 0, currentImage: P('a') });
    expect(canUndo(back)).toBe(false);
    expect(undo(back)).toBe(back);
    const forward = redo(redo(back));
    expect(forward).toMatchObject({ historyIndex: 2, currentImage: P('c') });
    expect(canRedo(forward)).toBe(false);
    expect(redo(forward)).toBe(forward);
  });

  it('a push after two undos drops the undone entries', () => {
    const s = pushHistory(undo(undo(pushes(loadPicture(EMPTY_HISTORY, P('a')), P('b'), P('c')))), P('d'));
    expect(s).toMatchObject({ history: [P('a'), P('d')], historyIndex: 1, currentImage: P('d') });
  });

  it('undo on an empty history does nothing', () => {
    expect(undo(EMPTY_HISTORY)).toBe(EMPTY_HISTORY);
    expect(redo(EMPTY_HISTORY)).toBe(EMPTY_HISTORY);
  });

  it('a load starts a history of one entry in a new epoch, other fields kept', () => {
    const s = loadPicture({ ...pushes(loadPicture(EMPTY_HISTORY, P('a')), P('b')), brushSize: 80 }, P('new'));
    expect(s).toMatchObject({ history: [P('new')], historyIndex: 0, currentImage: P('new'), loadEpoch: 2, brushSize: 80 });
  });
});

describe('late answers', () => {
  const start = pushes(loadPicture(EMPTY_HISTORY, P('a')), P('b'));

  it('a result of the same picture becomes a new entry, even after other edits', () => {
    const ticket = startOperation(start);
    const meanwhile = pushHistory(start, P('lut'));
    expect(settleResult(ticket, meanwhile, P('edit'))).toMatchObject({
      history: [P('a'), P('b'), P('lut'), P('edit')],
      currentImage: P('edit'),
    });
    expect(isSamePicture(ticket, meanwhile)).toBe(true);
  });

  it('a result started before a load is dropped, and so is its busy-flag cleanup', () => {
    const ticket = startOperation(start);
    const loaded = loadPicture(start, P('other'));
    expect(settleResult(ticket, loaded, P('edit'))).toBeNull();
    expect(isSamePicture(ticket, loaded)).toBe(false);
  });

  it('a failed load (no loadPicture) leaves running operations valid', () => {
    const ticket = startOperation(start);
    expect(settleResult(ticket, start, P('edit'))?.currentImage).toBe(P('edit'));
  });

  it('a mask answer is dropped after any change of the image, undo included', () => {
    const ticket = startOperation(start);
    expect(isSameImage(ticket, start)).toBe(true);
    expect(isSameImage(ticket, undo(start))).toBe(false);
    expect(isSameImage(ticket, pushHistory(start, P('c')))).toBe(false);
    // Reloading the very same picture is still another picture.
    expect(isSameImage(ticket, loadPicture(start, P('b')))).toBe(false);
  });
});
