import { describe, expect, it } from 'vitest';
import { A1, V1, V2, clip, linked, timeline } from '../testing/fixtures';
import { pruneSelection, selectClip, selectInRect } from './selection';

const pair = linked(clip('v', V1, 0, 2), clip('a', A1, 0, 2));

describe('selecting clips', () => {
  it.each([
    // selection before, clicked, additive, selection after
    [[], 'v', false, ['v', 'a']],
    [['x'], 'v', true, ['x', 'v', 'a']],
    [['x'], 'x', true, []],
    // A linked clip cannot leave the selection alone: its partner brings it back.
    [['v', 'a'], 'a', true, ['v', 'a']],
    [['v', 'a', 'x'], 'x', false, ['x']],
  ])('%j, click on %s (additive %s) gives %j', (before, id, additive, after) => {
    const s = timeline([...pair, clip('x', V2, 5, 1)], { selectedClipIds: new Set(before) });
    const selected = selectClip(s, id, additive);
    expect([...selected.selectedClipIds].sort()).toEqual([...after].sort());
    expect(selected.inspectedClipId).toBe(id);
  });

  it('after an undo, ids of clips that are gone leave the selection and the inspector', () => {
    const s = timeline([clip('x', V2, 0, 1)], { selectedClipIds: new Set(['x', 'gone']), inspectedClipId: 'gone' });
    expect(pruneSelection(s)).toMatchObject({ selectedClipIds: new Set(['x']), inspectedClipId: null });
  });
});

describe('lasso', () => {
  // Rows are 60 px high: V2 0-60, V1 60-120, A1 120-180. At 10 px/s, scrolled by 20 px.
  const view = { zoomLevel: 10, scrollOffset: 20 };
  const s = timeline([...linked(clip('v', V1, 3, 2), clip('a', A1, 3, 2)), clip('x', V2, 5, 1), clip('y', V2, 8, 1)]);

  it.each([
    ['a box over x, dragged right to left', { startX: 45, startY: 10, currentX: 25, currentY: 50 }, ['x']],
    ['a box over v brings its sound', { startX: 12, startY: 70, currentX: 15, currentY: 80 }, ['v', 'a']],
    // Boxes that only touch an edge do not count.
    ['a box touching x at its right end', { startX: 40, startY: 10, currentX: 50, currentY: 50 }, []],
    ['a box touching the V2 row at its bottom', { startX: 32, startY: 60, currentX: 35, currentY: 65 }, []],
  ])('%s selects %j', (_name, rect, ids) => {
    expect([...selectInRect(s, rect, view).selectedClipIds].sort()).toEqual([...ids].sort());
  });
});
