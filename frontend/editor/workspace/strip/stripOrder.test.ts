import { describe, expect, it } from 'vitest';
import { A1, V1, clip, linked } from '../../model/testing/fixtures';
import { createEditorStore } from '../../store/editorStore';
import { applyReorder, reorderedStarts, stripClips } from './stripOrder';

// a 2 s, b 3 s, a 2 s gap, c 1 s, d 4 s.
const strip = stripClips([clip('d', V1, 10, 4), clip('a', V1, 0, 2), clip('c', V1, 7, 1), clip('b', V1, 2, 3)], V1);

describe('storyboard strip reorder', () => {
  it.each([
    [
      'the first onto the third lands second, gaps closed',
      'a',
      2,
      [
        ['b', 0],
        ['a', 3],
        ['c', 5],
        ['d', 6],
      ],
    ],
    [
      'the last onto the first lands first',
      'd',
      0,
      [
        ['d', 0],
        ['a', 4],
        ['b', 6],
        ['c', 9],
      ],
    ],
    [
      'onto its right neighbour keeps the order but closes the gap',
      'b',
      2,
      [
        ['a', 0],
        ['b', 2],
        ['c', 5],
        ['d', 6],
      ],
    ],
  ] as const)('%s', (_name, id, target, expected) => {
    expect(reorderedStarts(strip, id, target)?.map((p) => [p.id, p.startTime])).toEqual(expected);
  });

  it.each([
    ['a drop on itself', 'b', 1],
    ['an id not on the strip', 'zz', 0],
  ])('%s changes nothing', (_name, id, target) => {
    expect(reorderedStarts(strip, id, target)).toBeNull();
  });
});

describe('a reorder moves each picture with its sound', () => {
  it('every linked pair stays aligned, and one undo puts all back', () => {
    const { store, forget } = createEditorStore();
    const [a, aSound] = linked(clip('a', V1, 0, 2), clip('as', A1, 0, 2));
    const [b, bSound] = linked(clip('b', V1, 3, 3), clip('bs', A1, 3, 3));
    store.setState({ clips: [a, aSound, b, bSound, clip('music', A1, 8, 2)] });
    const starts = reorderedStarts(stripClips(store.getState().clips, V1), 'b', 0)!;
    applyReorder(store.getState, V1, starts);
    const at = (id: string) => store.getState().clips.find((c) => c.id === id)!.startTime;
    expect([at('b'), at('bs'), at('a'), at('as'), at('music')]).toEqual([0, 0, 3, 3, 8]);
    store.getState().undo();
    expect([at('a'), at('as'), at('b'), at('bs')]).toEqual([0, 0, 3, 3]);
    forget();
  });
});
