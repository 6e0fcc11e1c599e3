import { describe, expect, it } from 'vitest';
import { presenceOf, withoutLeft, type Shown } from './presence';

const shown = (listing: string): Shown<string>[] =>
  listing
    .split(' ')
    .filter(Boolean)
    .map((token) => ({ key: token.replace('~', ''), item: token.replace('~', ''), leaving: token.endsWith('~'), enters: true }));
const children = (keys: string) =>
  keys
    .split(' ')
    .filter(Boolean)
    .map((key) => ({ key, item: key }));
// "a b~ c": a and c shown, b leaving.
const spell = (entries: Shown<string>[]) => entries.map((entry) => entry.key + (entry.leaving ? '~' : '')).join(' ');

describe('what a presence draws', () => {
  it.each([
    ['a child removed stays, leaving, where it was', 'a b c', 'a c', false, 'a b~ c'],
    ['the first child removed stays first', 'a b', 'b', false, 'a~ b'],
    ['a child shown again while leaving is back', 'a b~', 'a b', false, 'a b'],
    ['a new child enters beside one leaving', 'a', 'b', false, 'a~ b'],
    ['waiting, a new child holds back while one leaves', 'a', 'b', true, 'a~'],
    ['waiting, nothing leaving, the new child enters', '', 'b', true, 'b'],
    ['all removed at once, all leave in order', 'a b c', '', false, 'a~ b~ c~'],
  ])('%s', (_name, before, next, wait, expected) => {
    expect(spell(presenceOf(shown(before), children(next), wait))).toBe(expected);
  });

  it('once the leaving child has gone, the waiting one enters', () => {
    const leaving = presenceOf(shown('a'), children('b'), true);
    expect(spell(presenceOf(withoutLeft(leaving, 'a'), children('b'), true))).toBe('b');
  });

  it('a leaving child keeps what it last drew; a child back from leaving draws anew', () => {
    const before: Shown<string>[] = [{ key: 'a', item: 'old', leaving: false, enters: true }];
    expect(presenceOf(before, [], false)[0]).toMatchObject({ item: 'old', leaving: true });
    expect(presenceOf(before, [{ key: 'a', item: 'new' }], false)[0]).toMatchObject({ item: 'new', leaving: false });
  });

  it('only a leaving entry is removed by its exit', () => {
    expect(spell(withoutLeft(shown('a b~'), 'a'))).toBe('a b~');
    expect(spell(withoutLeft(shown('a b~'), 'b'))).toBe('a');
  });

  it('children there from the first draw keep their no-entrance mark; later ones enter', () => {
    const first = [{ key: 'a', item: 'a', leaving: false, enters: false }];
    expect(presenceOf(first, children('a b'), false).map((entry) => entry.enters)).toEqual([false, true]);
  });
});
