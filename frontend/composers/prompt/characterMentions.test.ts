import { describe, expect, it } from 'vitest';
import type { Character } from '../../characters';
import { characterTitle, findMentioned, mentionQuery, reconcileWithPills, selectCharacter, stripCharacters } from './characterMentions';

function character(id: string, name: string, extra: Partial<Character> = {}): Character {
  return { character_id: id, name, description: '', tags: [], style: 'realistic', handle: '', references: [], ...extra };
}

describe('mention query before the caret', () => {
  it.each([
    ['hello @red', 'red'],
    ['@', ''],
    ['a @fox_b2', 'fox_b2'],
    ['a @Red', null],
    ['a @red fox', null],
    ['no mention', null],
  ])('%j -> %j', (text, q) => expect(mentionQuery(text)).toBe(q));
});

describe('matching a mention', () => {
  const redFox = character('c1', 'Red Fox');
  const handled = character('c2', 'Red Fox', { handle: 'fox_b' });
  it.each([
    [[redFox], 'redfox', 'c1'],
    [[handled], 'redfox', undefined],
    [[handled], 'fox_b', 'c2'],
    [[handled, redFox], 'redfox', 'c1'],
    [[redFox], '', undefined],
  ])('%#', (list, query, id) => expect(findMentioned(list, query)?.character_id).toBe(id));
});

describe('selection bookkeeping', () => {
  const cs = ['a', 'b', 'c', 'd', 'e'].map((id) => character(id, id.toUpperCase()));
  it('keeps at most four and no duplicates', () => {
    let sel: Character[] = [];
    for (const c of [...cs, cs[0]]) sel = selectCharacter(sel, c);
    expect(sel.map((c) => c.character_id)).toEqual(['a', 'b', 'c', 'd']);
  });
  it.each([
    ['the last pill of a character goes: deselected', ['b'], ['a'], ['a', 'c']],
    ['another pill of it remains: kept', ['b'], ['a', 'b'], ['a', 'b', 'c']],
    ['nothing removed', [], [], ['a', 'b', 'c']],
    ['two removed at once', ['a', 'c'], ['b'], ['b']],
  ])('%s', (_n, removed, remaining, expected) => {
    const sel = [cs[0], cs[1], cs[2]];
    expect(reconcileWithPills(sel, removed, remaining).map((c) => c.character_id)).toEqual(expected);
  });
});

it('the strip shows close-ups, else front views, and leaves others out', () => {
  const list = [
    character('a', 'A', {
      references: [
        { type: 'front', url: '/f', shot_number: 1 },
        { type: 'closeup', url: '/c', shot_number: 4 },
      ],
    }),
    character('b', 'B', { references: [{ type: 'front', url: '/bf', shot_number: 1 }] }),
    character('c', 'C', { references: [{ type: 'back', url: '/bb', shot_number: 2 }] }),
  ];
  expect(stripCharacters(list).map((e) => [e.character.character_id, e.ref.url])).toEqual([
    ['a', '/c'],
    ['b', '/bf'],
  ]);
  expect(characterTitle(character('x', 'Mira', { tags: ['hero', 'tall'] }))).toBe('Mira — hero, tall');
  expect(characterTitle(character('x', 'Mira'))).toBe('Mira');
});
