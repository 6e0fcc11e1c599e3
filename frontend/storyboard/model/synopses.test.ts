import { describe, expect, it } from 'vitest';
import type { Character } from '../../characters';
import type { Synopsis } from './records';
import { characterInfo, edited, regenerated, rerolled, synopsisCast } from './synopses';

const syn = (id: unknown, summary: string, extra: Partial<Synopsis> = {}): Synopsis => ({ id, summary, ...extra });
const list = [syn(1, 'heist'), syn(2, 'romance', { pacing_notes: 'slow' }), syn(3, 'chase')];

describe('the chosen synopsis across list changes', () => {
  it.each<[string, Synopsis[], Synopsis | null, Synopsis | null, boolean]>([
    ['a new list with the same id takes the new text', [syn(1, 'new heist'), syn(2, 'x')], list[0], syn(1, 'new heist'), true],
    ['a new list without it clears the choice', [syn(7, 'x'), syn(8, 'y')], list[1], null, true],
    ['nothing chosen stays nothing', [syn(1, 'a')], null, null, false],
  ])('%s', (_name, fresh, selected, expected, saves) => {
    const out = regenerated(fresh, selected);
    expect(out.synopses).toBe(fresh);
    expect(out.selectedSynopsis).toEqual(expected);
    if (expected) expect(fresh).toContain(out.selectedSynopsis);
    expect(out.save).toEqual(saves ? { selected_synopsis: expected } : null);
  });

  it('a reroll of the chosen card keeps its id and choice, and stores both', () => {
    const out = rerolled(list, 1, [syn('fresh', 'new romance'), syn('fresh2', 'ignored')], list[1])!;
    expect(out.synopses.map((s) => [s.id, s.summary])).toEqual([
      [1, 'heist'],
      [2, 'new romance'],
      [3, 'chase'],
    ]);
    expect(out.selectedSynopsis).toBe(out.synopses[1]);
    expect(out.save).toEqual({ synopses: out.synopses, selected_synopsis: out.synopses[1] });
  });

  it('a reroll of another card leaves the choice and stores the list only', () => {
    const out = rerolled(list, 2, [syn(9, 'new chase')], list[0])!;
    expect(out.selectedSynopsis).toBe(list[0]);
    expect(out.save).toEqual({ synopses: out.synopses });
  });

  it.each([
    ['an empty answer', [], 0],
    ['a card that is not there', [syn(9, 'x')], 3],
  ])('a reroll with %s changes nothing', (_name, answer, index) => {
    expect(rerolled(list, index, answer, null)).toBeNull();
  });

  it('an edit merges into the card, keeps unknown fields, and follows the choice', () => {
    const out = edited(list, 1, { summary: 'edited', key_moments: ['a', 'b'] }, list[1])!;
    expect(out.synopses[1]).toEqual({ id: 2, summary: 'edited', pacing_notes: 'slow', key_moments: ['a', 'b'] });
    expect(out.selectedSynopsis).toEqual(out.synopses[1]);
    expect(out.save).toEqual({ synopses: out.synopses, selected_synopsis: out.synopses[1] });
    expect(list[1].summary).toBe('romance');
    expect(edited(list, 5, { summary: 'x' }, null)).toBeNull();
  });
});

const ch = (id: string, name: string): Character => ({
  character_id: id,
  name,
  description: `${name} looks`,
  tags: [],
  style: 'realistic',
  handle: '',
  references: [],
});
const library = [ch('c1', 'courier'), ch('c2', 'Old Sailor'), ch('c3', 'Mira')];

describe('characters and synopses', () => {
  it('character info follows the selection order and skips unknown ids', () => {
    expect(characterInfo(['c3', 'gone', 'c1'], library, false)).toEqual([
      { name: 'Mira', description: 'Mira looks' },
      { name: 'courier', description: 'courier looks' },
    ]);
    expect(characterInfo(['c3'], library, true)).toEqual([]);
  });

  it('the synopsis cast picks known names and queues the missing ones once each', () => {
    const synopsis = syn(1, 's', {
      characters: [
        { name: 'Courier', visual_description: 'red coat' },
        { name: 'Mayor', visual_description: 'tall' },
        'plain string',
        { name: 'MAYOR', visual_description: 'again' },
        { name: 'Ghost' },
        { name: '' },
      ],
    });
    const cast = synopsisCast(synopsis, library, ['c3']);
    expect([...cast.selection]).toEqual(['c3', 'c1']);
    expect(cast.missing).toEqual([
      { name: 'Mayor', visual_description: 'tall' },
      { name: 'Ghost', visual_description: '' },
    ]);
  });

  it.each([
    ['no synopsis', null],
    ['a synopsis without characters', syn(1, 's')],
  ])('%s picks nothing', (_name, synopsis) => {
    expect(synopsisCast(synopsis, library, [])).toEqual({ selection: new Set(), missing: [] });
  });
});
