import { describe, expect, it } from 'vitest';
import type { StoryboardShot } from './records';
import {
  deleteNumbering,
  dropToAfter,
  insertNumbering,
  insertShot,
  isStillReorder,
  renumberMap,
  renumberSet,
  renameCharacterInShots,
  renamedCharacters,
  renumberShots,
  reorderNumbering,
  totalSeconds,
  type Renumbering,
} from './shotList';

/** Shots named by letter, so a test reads the order after renumbering. */
const shots = (names: string): StoryboardShot[] =>
  [...names].map((name, i) => ({ shot_number: i + 1, image_prompt: name, recommended_duration: 3 }));

const names = (list: StoryboardShot[]) => list.map((s) => s.image_prompt).join('');
const numbersOf = (list: StoryboardShot[]) => list.map((s) => s.shot_number);

describe('reordering', () => {
  it.each([
    [3, 0, 'CABDE'],
    [1, 3, 'BCADE'],
    [2, 5, 'ACDEB'],
    [5, 1, 'AEBCD'],
    [4, 2, 'ABDCE'],
    [3, 2, 'ABCDE'],
    [3, 3, 'ABCDE'],
    [9, 1, 'ABCDE'],
    [2, 9, 'ACDEB'],
  ])('shot %s behind %s gives %s, numbered 1..N', (from, toAfter, order) => {
    const out = renumberShots(shots('ABCDE'), reorderNumbering(5, from, toAfter));
    expect(names(out)).toBe(order);
    expect(numbersOf(out)).toEqual([1, 2, 3, 4, 5]);
  });

  it.each([
    [3, 2, true],
    [3, 3, true],
    [3, 0, false],
    [2, 5, false],
    [1, 0, true],
  ])('moving %s behind %s stays put: %s', (from, toAfter, still) => {
    expect(isStillReorder(from, toAfter)).toBe(still);
  });

  it.each([
    [2, 5, 5],
    [5, 2, 1],
    [2, 1, 0],
    [3, 4, 4],
    [3, 3, null],
  ])('dropping %s on %s moves it behind %s', (from, onto, toAfter) => {
    expect(dropToAfter(from, onto)).toBe(toAfter);
  });
});

describe('inserting and deleting', () => {
  const blank = { image_prompt: '+', recommended_duration: 3 };
  it.each([
    [0, '+ABC'],
    [2, 'AB+C'],
    [3, 'ABC+'],
    [7, 'ABC+'],
  ])('a shot after %s gives %s', (after, order) => {
    const out = insertShot(shots('ABC'), after, blank);
    expect(names(out)).toBe(order);
    expect(numbersOf(out)).toEqual([1, 2, 3, 4]);
  });

  it('deleting renumbers the shots behind it', () => {
    const out = renumberShots(shots('ABCD'), deleteNumbering(2));
    expect(names(out)).toBe('ACD');
    expect(numbersOf(out)).toEqual([1, 2, 3]);
  });
});

describe('page state kept by shot number follows its shot', () => {
  const takes = new Map([
    [1, 'takes of A'],
    [3, 'takes of C'],
    [4, 'takes of D'],
  ]);
  it.each<[string, Renumbering, Array<[number, string]>]>([
    [
      'reorder 3 to the front',
      reorderNumbering(4, 3, 0),
      [
        [2, 'takes of A'],
        [1, 'takes of C'],
        [4, 'takes of D'],
      ],
    ],
    [
      'insert after 1',
      insertNumbering(1),
      [
        [1, 'takes of A'],
        [4, 'takes of C'],
        [5, 'takes of D'],
      ],
    ],
    [
      'delete 3',
      deleteNumbering(3),
      [
        [1, 'takes of A'],
        [3, 'takes of D'],
      ],
    ],
  ])('%s', (_name, numbering, expected) => {
    expect(renumberMap(takes, numbering)).toEqual(new Map(expected));
    expect(renumberSet(new Set(takes.keys()), numbering)).toEqual(new Set(expected.map(([n]) => n)));
  });
});

it.each([
  [[3.4, 2.3, 4], 9],
  [[2.5, 2.5], 6],
  [[0.1, 0.2, 0.4], 0],
  [[], 0],
])('durations %j total %s s', (durations, total) => {
  expect(totalSeconds(durations.map((d, i) => ({ shot_number: i + 1, image_prompt: '', recommended_duration: d })))).toBe(total);
});

it('a renamed character keeps its badges, whether named by text or by object', () => {
  const cast: StoryboardShot[] = [
    { shot_number: 1, image_prompt: '', recommended_duration: 3, characters: ['Mayor', 'Mira'] },
    { shot_number: 2, image_prompt: '', recommended_duration: 3, characters: [{ name: 'Mayor' }, { name: 'mayor' }] },
    { shot_number: 3, image_prompt: '', recommended_duration: 3 },
  ];
  const out = renameCharacterInShots(cast, 'Mayor', 'Governor');
  expect(out.map((s) => s.characters)).toEqual([['Governor', 'Mira'], [{ name: 'Governor' }, { name: 'mayor' }], undefined]);
  expect(out[2]).toBe(cast[2]);
});

it('a rename is a character of both lists whose name differs; new and gone ones are none', () => {
  const c = (id: string, name: string) => ({ character_id: id, name, description: '', tags: [], style: '', handle: '', references: [] });
  const before = [c('a', 'Mayor'), c('b', 'Mira'), c('gone', 'Old')];
  expect(renamedCharacters(before, [c('new', 'New'), c('a', 'Governor'), c('b', 'Mira')])).toEqual([['Mayor', 'Governor']]);
  expect(renamedCharacters(before, before)).toEqual([]);
});
