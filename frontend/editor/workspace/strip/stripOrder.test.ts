import { describe, expect, it } from 'vitest';
import { V1, clip } from '../../model/testing/fixtures';
import { reorderedStarts, stripClips } from './stripOrder';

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
