import { describe, expect, it } from 'vitest';
import { followingHandle, parseCustomDuration, parseShotDuration, withTag } from './inputRules';

describe('typed values', () => {
  it.each<[string, number | null]>([
    ['45', 45], ['10', 10], ['300', 300], [' 60 ', 60], ['9', null], ['301', null],
    ['45abc', null], ['45.5', null], ['4.5e1', null], ['-45', null], ['abc', null], ['', null],
  ])('custom film length %j selects %s', (text, seconds) => {
    expect(parseCustomDuration(text)).toBe(seconds);
  });

  it.each<[string, number | null]>([
    ['2.5', 2.5], ['45', 45], ['0', null], ['-1', null], ['abc', null], ['3', null], ['', null], ['  ', null],
  ])('shot length %j (now 3 s) saves %s', (text, seconds) => {
    expect(parseShotDuration(text, 3)).toBe(seconds);
  });

  it.each<[string[], string, string[]]>([
    [[], 'villain,', ['villain']],
    [['villain'], 'villain', ['villain']],
    [['villain'], '  ', ['villain']],
    [['villain'], ' side, kick ', ['villain', 'side kick']],
  ])('tags %j with %j typed', (tags, typed, expected) => {
    expect(withTag(tags, typed)).toEqual(expected);
  });

  it.each([
    ['', 'Night Owl', '', 'nightowl'],
    ['Night Ow', 'Night Owl', 'nightow', 'nightowl'],
    ['Night Ow', 'Night Owl', 'owly', 'owly'],
  ])('name %j to %j with handle %j gives %j', (previous, name, handle, expected) => {
    expect(followingHandle(previous, name, handle)).toBe(expected);
  });
});
