// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { retouchShortcut } from './shortcuts';

const canvas = { tagName: 'CANVAS' } as unknown as EventTarget;
const press = (
  key: string,
  mods: Partial<{ ctrlKey: boolean; metaKey: boolean; shiftKey: boolean }> = {},
  target: EventTarget | null = canvas,
) => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  target,
  ...mods,
});

describe('retouch shortcuts', () => {
  it.each([
    [press('z', { ctrlKey: true }), 'undo'],
    [press('Z', { ctrlKey: true, shiftKey: true }), 'redo'],
    [press('z', { metaKey: true }), 'undo'],
    [press('y', { ctrlKey: true }), 'redo'],
    [press('c', { ctrlKey: true }), 'copy'],
    [press('x', { metaKey: true }), 'cut'],
    [press('v', { ctrlKey: true }), 'paste'],
    [press('Delete'), 'delete'],
    [press('Delete', { shiftKey: true }), 'delete'],
    [press('z'), null],
    [press('a', { ctrlKey: true }), null],
    [press('z', { ctrlKey: true }, null), 'undo'],
  ])('%j runs %s', (event, action) => {
    expect(retouchShortcut(event)).toBe(action);
  });

  it.each([
    ['an input', { tagName: 'INPUT' }],
    ['a text area', { tagName: 'TEXTAREA' }],
    ['a select', { tagName: 'SELECT' }],
    ['an editable element', { tagName: 'DIV', isContentEditable: true }],
  ])('stand aside while typing in %s', (_name, target) => {
    for (const event of [press('Delete'), press('z', { ctrlKey: true }), press('v', { ctrlKey: true }), press('c', { ctrlKey: true })]) {
      expect(retouchShortcut({ ...event, target: target as unknown as EventTarget })).toBeNull();
    }
  });
});
