// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { mentionAtCaret, removeMention } from './mentions';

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
