// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Character } from '../../characters';
import { isSubmitEnter, matchingCharacters, mentionReference, moveHighlight } from './mention';

const character = (name: string, handle: string, types: string[] = ['front']): Character => ({
  character_id: `${name}-${handle}`,
  name,
  description: '',
  tags: [],
  style: '',
  handle,
  references: types.map((type, i) => ({ type, url: `/api/characters/${name}/${i}.png`, shot_number: i + 1 })),
});

describe('matching characters', () => {
  const library = [
    character('Alice', 'ali'),
    character('Alfred', ''),
    character('Bob', 'bobby'),
    character('Albert', 'al_b', []),
    character('Zed', 'ALIX'),
  ];

  it.each([
    ['al', ['Alice', 'Alfred', 'Zed']],
    ['ALI', ['Alice', 'Zed']],
    ['alf', ['Alfred']],
    ['', ['Alice', 'Alfred', 'Bob', 'Zed']],
    ['x', []],
  ])('query %j matches %j', (query, names) => {
    expect(matchingCharacters(library, query).map((c) => c.name)).toEqual(names);
  });

  it('shows at most 8 of 12 matches, and the highlight stops at the eighth', () => {
    const many = Array.from({ length: 12 }, (_, i) => character(`Ann ${i}`, `ann${i}`));
    const rows = matchingCharacters(many, 'ann');
    expect(rows).toHaveLength(8);
    let index = 0;
    for (let i = 0; i < 12; i++) index = moveHighlight(index, 'ArrowDown', rows.length);
    expect(index).toBe(7);
    expect(moveHighlight(0, 'ArrowUp', rows.length)).toBe(0);
  });

  it('adds the front view, else the first reference', () => {
    expect(mentionReference(character('A', 'a', ['profile', 'front']))?.type).toBe('front');
    expect(mentionReference(character('B', 'b', ['closeup', 'back']))?.type).toBe('closeup');
  });
});

describe('Enter in the instruction field', () => {
  it.each([
    [{ key: 'Enter' }, true],
    [{ key: 'Enter', isComposing: true }, false],
    [{ key: 'Enter', keyCode: 229 }, false],
    [{ key: 'a' }, false],
  ])('%j submits: %s', (key, submits) => {
    expect(isSubmitEnter(key)).toBe(submits);
  });
});
