// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Character } from '../../storyboard';
import { isSubmitEnter, matchingCharacters, mentionAtCaret, mentionReference, moveHighlight, removeMention } from './mention';

const character = (name: string, handle: string, types: string[] = ['front']): Character => ({
  character_id: `${name}-${handle}`,
  name,
  description: '',
  tags: [],
  style: '',
  handle,
  references: types.map((type, i) => ({ type, url: `/api/characters/${name}/${i}.png`, shot_number: i + 1 })),
});

/** "|" marks the caret. */
const at = (marked: string) => ({ text: marked.replace('|', ''), caret: marked.indexOf('|') });

describe('mention at the caret', () => {
  it.each([
    ['a portrait of @ali|', 'ali'],
    ['@|', ''],
    ['mix @Bo_2| and', 'Bo_2'],
    ['@ali and @bo|b', 'bo'],
    ['@ali |', null],
    ['mail me@', null],
    ['no mention|', null],
  ])('"%s" gives the query %j', (marked, query) => {
    const { text, caret } = at(marked);
    expect(mentionAtCaret(text, caret)?.query ?? null).toBe(query);
  });

  it.each([
    ['a portrait of @ali|   in red', 'a portrait of in red', 14],
    ['@ali|', '', 0],
    // The mention at the caret goes, not the last "@" of the text.
    ['with @bo| next to @carla', 'with next to @carla', 5],
    ['put @al|ice here', 'put here', 4],
    ['no mention| here', 'no mention here', 10],
  ])('picking in "%s" leaves "%s"', (marked, after, caret) => {
    const { text, caret: c } = at(marked);
    expect(removeMention(text, c)).toEqual({ text: after, caret });
  });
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
