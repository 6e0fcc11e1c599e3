import { afterEach, describe, expect, it } from 'vitest';
import { A1, V1, clip, linked } from '../../model/testing/fixtures';
import { createEditorStore } from '../../store/editorStore';
import type { EditorTool } from '../../store/editorState';
import { dragTo, liftedClips, pressTrackArea, release } from './gestures';

// 80 px/s; rows of 60 px: V2 0-60, V1 60-120, A1 120-180, A2 180-240.
const px = (seconds: number) => seconds * 80;
const V1_Y = 90;

let forget: () => void = () => undefined;
afterEach(() => forget());

/** v: 2..6 on V1 showing source 1..5 of an 8 s file, its sound a linked on A1; n: 10..12 on V1. */
function makeStore(tool: EditorTool = 'select', snapEnabled = true) {
  const made = createEditorStore();
  forget = made.forget;
  const [v, a] = linked(clip('v', V1, 2, 4, { trimStart: 1, assetId: 'x' }), clip('a', A1, 2, 4, { trimStart: 1, assetId: 'x' }));
  made.store.setState({
    clips: [v, a, clip('n', V1, 10, 2)],
    assets: [
      {
        id: 'x',
        createdAt: 0,
        type: 'video',
        path: '/m/x.mp4',
        url: '',
        name: 'x',
        duration: 8,
        width: 0,
        height: 0,
        source_component: '',
      },
    ],
    activeTool: tool,
    snapEnabled,
  });
  return made.store;
}

type Store = ReturnType<typeof makeStore>;
const clipOf = (store: Store, id: string) => store.getState().clips.find((c) => c.id === id)!;

/** Presses at (x, y), moves the pointer by each travel in seconds, and answers v after each move. */
function drag(store: Store, x: number, y: number, travels: number[], shiftKey = false) {
  const gesture = pressTrackArea(store, { x, y, shiftKey, button: 0 });
  const seen = travels.map((t) => {
    if (gesture) dragTo(store, gesture, x + px(t), y);
    const v = clipOf(store, 'v');
    return { startTime: v.startTime, duration: v.duration, trimStart: v.trimStart };
  });
  if (gesture) release(store, gesture);
  return seen;
}

const round = (values: Record<string, number>) =>
  Object.fromEntries(Object.entries(values).map(([k, n]) => [k, Math.round(n * 1000) / 1000]));

describe('drag arithmetic of the tools', () => {
  // Each row: tool, where the press lands, snapping, pointer travels (s), v after the last.
  it.each([
    ['move clear of its own old edges', 'select', px(4), true, [3.9], { startTime: 5.9, duration: 4, trimStart: 1 }],
    ['move snaps to the next clip', 'select', px(4), true, [7.85], { startTime: 10, duration: 4, trimStart: 1 }],
    ['move snaps to the playhead', 'select', px(4), true, [-1.85], { startTime: 0, duration: 4, trimStart: 1 }],
    ['move without snapping', 'select', px(4), false, [7.85], { startTime: 9.85, duration: 4, trimStart: 1 }],
    ['move stops at zero', 'select', px(4), false, [-5], { startTime: 0, duration: 4, trimStart: 1 }],
    ['trim left past the source start', 'select', px(2) + 2, true, [-3], { startTime: 1, duration: 5, trimStart: 0 }],
    ['trim left past the source start and back', 'select', px(2) + 2, true, [-3, -1.5, 0], { startTime: 2, duration: 4, trimStart: 1 }],
    ['trim left up to its own end', 'select', px(2) + 2, true, [10], { startTime: 5.9, duration: 0.1, trimStart: 4.9 }],
    ['trim right past the source end', 'select', px(6) - 2, true, [5], { startTime: 2, duration: 7, trimStart: 1 }],
    ['trim right past the source end and back', 'select', px(6) - 2, true, [5, 2, 0], { startTime: 2, duration: 4, trimStart: 1 }],
    ['trim right down to the shortest clip', 'select', px(6) - 2, true, [-10], { startTime: 2, duration: 0.1, trimStart: 1 }],
    ['slip before the source start', 'slip', px(4), true, [-2], { startTime: 2, duration: 4, trimStart: 0 }],
    ['slip past the source end', 'slip', px(4), true, [6], { startTime: 2, duration: 4, trimStart: 4 }],
    ['slip out and back', 'slip', px(4), true, [-2, 6, 0], { startTime: 2, duration: 4, trimStart: 1 }],
    ['slide out and back', 'slide', px(4), false, [-5, 3, 0], { startTime: 2, duration: 4, trimStart: 1 }],
    ['slide snaps to the next clip', 'slide', px(4), true, [7.9], { startTime: 10, duration: 4, trimStart: 1 }],
    ['roll changes nothing', 'roll', px(6) - 2, true, [1], { startTime: 2, duration: 4, trimStart: 1 }],
  ] as const)('%s', (_name, tool, x, snap, travels, expected) => {
    const store = makeStore(tool, snap);
    const seen = drag(store, x, V1_Y, [...travels]);
    expect(round(seen.at(-1)!)).toEqual(expected);
  });

  it('move carries the linked sound along and refuses a track of the other kind', () => {
    const store = makeStore('select', false);
    drag(store, px(4), V1_Y, [1]);
    expect(clipOf(store, 'a').startTime).toBe(3);
    const gesture = pressTrackArea(store, { x: px(4), y: V1_Y, shiftKey: false, button: 0 })!;
    dragTo(store, gesture, px(4), 150);
    expect(clipOf(store, 'v').trackIndex).toBe(V1);
  });

  it.each([
    ['ripple trim right pushes what follows', px(6) - 2, 1, { v: [2, 5, 1], n: 11 }],
    ['ripple trim right pulls what follows', px(6) - 2, -1, { v: [2, 3, 1], n: 9 }],
    ['ripple trim left keeps the start and pulls what follows', px(2) + 2, 1, { v: [2, 3, 2], n: 9 }],
  ] as const)('%s', (_name, x, travel, expected) => {
    const store = makeStore('ripple', false);
    drag(store, x, V1_Y, [travel]);
    const v = clipOf(store, 'v');
    expect([v.startTime, v.duration, v.trimStart]).toEqual(expected.v);
    expect(clipOf(store, 'n').startTime).toBe(expected.n);
    // The linked sound on its own track is no follower.
    expect(clipOf(store, 'a').startTime).toBe(2);
  });

  it('ripple on a clip body only selects', () => {
    const store = makeStore('ripple', false);
    drag(store, px(4), V1_Y, [2]);
    expect(clipOf(store, 'v').startTime).toBe(2);
    expect(store.getState().selectedClipIds).toEqual(new Set(['v', 'a']));
  });
});

describe('the rule a drag applies', () => {
  // The model's operations are what a user's drag runs, so their tests cover the timeline too.
  it.each([
    ['select', px(2) + 2, 'trimClipStart'],
    ['select', px(6) - 2, 'trimClipEnd'],
    ['slip', px(4), 'slipClip'],
    ['slide', px(4), 'slideClip'],
    ['select', px(4), 'moveClip'],
  ] as const)('%s at %d edits through %s', (tool, x, action) => {
    const store = makeStore(tool, false);
    const called: string[] = [];
    const actions = ['trimClipStart', 'trimClipEnd', 'slipClip', 'slideClip', 'moveClip', 'updateClip'] as const;
    for (const name of actions) {
      const real = store.getState()[name] as (...args: unknown[]) => void;
      store.setState({ [name]: (...args: unknown[]) => (called.push(name), real(...args)) });
    }
    drag(store, x, V1_Y, [-0.5]);
    expect(new Set(called)).toEqual(new Set([action]));
  });
});

describe('the clips a drag lifts onto a layer of their own', () => {
  it.each([
    ['a move: the clip and its linked sound', 'select', px(4), ['a', 'v']],
    ['a slide: the clip and its linked sound', 'slide', px(4), ['a', 'v']],
    ['a trim: none', 'select', px(6) - 2, []],
    ['a slip: none', 'slip', px(4), []],
    ['a lasso: none', 'select', px(8), []],
    ['a blade cut: none', 'blade', px(4), []],
  ] as const)('%s', (_name, tool, x, expected) => {
    const store = makeStore(tool, false);
    const gesture = pressTrackArea(store, { x, y: V1_Y, shiftKey: false, button: 0 });
    expect([...liftedClips(gesture, store.getState().clips)].sort()).toEqual(expected);
  });
});

describe('undo steps of a drag', () => {
  it('records one step for a whole drag, which undoes at once', () => {
    const store = makeStore('select', false);
    drag(store, px(4), V1_Y, [1, 2, 3]);
    expect(store.getState().undoStack).toHaveLength(1);
    store.getState().undo();
    expect(clipOf(store, 'v').startTime).toBe(2);
  });

  it.each([
    ['a plain click', 'select', px(4), [] as number[]],
    ['a drag that returns to its start', 'select', px(4), [0]],
    ['a slip back to where it was', 'slip', px(4), [0]],
  ])('%s records nothing and keeps redo', (_name, tool, x, travels) => {
    const store = makeStore(tool as EditorTool, false);
    store.getState().removeClip('n');
    store.getState().undo();
    drag(store, x, V1_Y, travels);
    expect(store.getState().undoStack).toHaveLength(0);
    expect(store.getState().redoStack).toHaveLength(1);
  });
});

describe('selection gestures', () => {
  const lasso = (store: Store, shiftKey: boolean) => {
    // Over v only, in the V1 row.
    const gesture = pressTrackArea(store, { x: px(1), y: 70, shiftKey, button: 0 })!;
    dragTo(store, gesture, px(3), 100);
    expect(store.getState().lassoRect).toEqual({ startX: px(1), startY: 70, currentX: px(3), currentY: 100 });
    release(store, gesture);
  };

  it.each([
    [false, ['a', 'v']],
    [true, ['a', 'n', 'v']],
  ])('a lasso with Shift %s selects %j', (shiftKey, expected) => {
    const store = makeStore();
    store.getState().selectClip('n');
    lasso(store, shiftKey);
    expect([...store.getState().selectedClipIds].sort()).toEqual(expected);
    expect(store.getState().lassoRect).toBeNull();
  });

  it('blade cuts under the pointer, never at an edge, and a right press does nothing', () => {
    const store = makeStore('blade');
    pressTrackArea(store, { x: px(2), y: V1_Y, shiftKey: false, button: 0 });
    pressTrackArea(store, { x: px(4), y: V1_Y, shiftKey: false, button: 2 });
    expect(store.getState().clips).toHaveLength(3);
    pressTrackArea(store, { x: px(4), y: V1_Y, shiftKey: false, button: 0 });
    expect(
      store
        .getState()
        .clips.filter((c) => c.trackIndex === V1)
        .map((c) => [c.startTime, c.duration]),
    ).toEqual([
      [2, 2],
      [10, 2],
      [4, 2],
    ]);
    expect(store.getState().undoStack).toHaveLength(1);
  });

  it('track select forward adds every later clip of the track and keeps what was selected', () => {
    const store = makeStore('track-select-forward');
    store.getState().selectClip('n');
    pressTrackArea(store, { x: px(3), y: V1_Y, shiftKey: false, button: 0 });
    expect([...store.getState().selectedClipIds].sort()).toEqual(['a', 'n', 'v']);
  });
});
