import { describe, expect, it } from 'vitest';
import { conceptGate, parseCustomDuration, shotDurationEdit } from './inputRules';

describe('typed values', () => {
  it.each<[string, number | null]>([
    ['45', 45],
    ['10', 10],
    ['300', 300],
    [' 60 ', 60],
    ['9', null],
    ['301', null],
    ['45abc', null],
    ['45.5', null],
    ['4.5e1', null],
    ['-45', null],
    ['abc', null],
    ['', null],
  ])('custom film length %j selects %s', (text, seconds) => {
    expect(parseCustomDuration(text)).toBe(seconds);
  });

  it.each<[string, number | null, string | null]>([
    ['2.5', 2.5, null],
    ['45', 45, null],
    ['700', 600, '600 s is the most'],
    ['0.01', 0.1, '0.1 s is the least'],
    ['0', null, null],
    ['-1', null, null],
    ['abc', null, null],
    ['3', null, null],
    ['', null, null],
    ['  ', null, null],
  ])('shot length %j (now 3 s) saves %s', (text, save, note) => {
    expect(shotDurationEdit(text, 3)).toEqual({ save, note });
  });

  it('a length beyond the most says so even when the shot already has the most', () => {
    expect(shotDurationEdit('700', 600)).toEqual({ save: null, note: '600 s is the most' });
  });

  it.each<[string, boolean, 'z-image' | 'klein-9b', { needsKlein: boolean; canContinue: boolean }]>([
    ['A fox', false, 'z-image', { needsKlein: true, canContinue: false }],
    ['A fox', false, 'klein-9b', { needsKlein: false, canContinue: true }],
    ['A fox', true, 'z-image', { needsKlein: false, canContinue: true }],
    ['   ', true, 'klein-9b', { needsKlein: false, canContinue: false }],
  ])('concept %j, characters off %s, model %s', (concept, skip, model, gate) => {
    expect(conceptGate(concept, skip, model)).toEqual(gate);
  });
});
