import { describe, expect, it } from 'vitest';
import { characterToCreate, createButton, followingHandle, withTag, type CharacterDraft } from './characterForm';

const draft = (over: Partial<CharacterDraft> = {}): CharacterDraft => ({
  name: 'Night Owl',
  description: 'grey coat',
  handle: '',
  tags: [],
  pendingTag: '',
  style: 'realistic',
  guidedChoices: {},
  hasPhoto: false,
  angle: null,
  ...over,
});

describe('character form', () => {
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

  it.each<[string, Partial<CharacterDraft>, boolean, { label: string; disabled: boolean; needsAngle: boolean }]>([
    ['described', {}, false, { label: 'Create Character', disabled: false, needsAngle: false }],
    ['no name', { name: '  ' }, false, { label: 'Create Character', disabled: true, needsAngle: false }],
    ['no description and no photo', { description: '' }, false, { label: 'Create Character', disabled: true, needsAngle: false }],
    [
      'a photo without its angle',
      { hasPhoto: true, description: '' },
      false,
      { label: 'Create from Photo', disabled: true, needsAngle: true },
    ],
    [
      'a photo with its angle',
      { hasPhoto: true, description: '', angle: 'back' },
      false,
      { label: 'Create from Photo', disabled: false, needsAngle: false },
    ],
    ['while creating', {}, true, { label: 'Creating...', disabled: true, needsAngle: false }],
  ])('create button: %s', (_name, over, loading, button) => {
    expect(createButton(draft(over), loading)).toEqual(button);
  });

  it('a submit takes the pending tag, a handle from the name, and guided choices only when chosen', () => {
    expect(characterToCreate(draft({ name: ' Night Owl ', tags: ['hero'], pendingTag: 'owl,' }))).toEqual({
      name: 'Night Owl',
      description: 'grey coat',
      tags: ['hero', 'owl'],
      style: 'realistic',
      handle: 'nightowl',
      guidedChoices: undefined,
    });
    expect(characterToCreate(draft({ handle: ' owly ', guidedChoices: { gender: 'Female' } }))).toMatchObject({
      handle: 'owly',
      guidedChoices: { gender: 'Female' },
    });
    expect(characterToCreate(draft({ description: ' ' }))).toBeNull();
  });
});
