import { expect, it } from 'vitest';
import { toggledSelection } from './cast';

it('clicking allows four, refuses a fifth, and frees a place when one is dropped', () => {
  let sel: ReadonlySet<string> = new Set(['a', 'b', 'c', 'd']);
  expect(toggledSelection(sel, 'e')).toBe(sel);
  sel = toggledSelection(sel, 'b');
  sel = toggledSelection(sel, 'e');
  expect([...sel]).toEqual(['a', 'c', 'd', 'e']);
});
