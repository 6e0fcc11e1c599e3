// The editor's keys as the page's key handler sees them: real key events, the command
// precedence of the shell, and text fields that keep their own keys.
import { describe, expect, it, vi } from 'vitest';
import { pickCommand } from '../../shell/theme';
import type { RetouchState } from '../store';
import { retouchCommands } from './retouchCommands';

function setup() {
  const state = {
    undo: vi.fn(),
    redo: vi.fn(),
    copySelection: vi.fn(async () => undefined),
    cutSelection: vi.fn(async () => undefined),
    pasteClipboard: vi.fn(),
    deleteSelection: vi.fn(async () => undefined),
  };
  const commands = retouchCommands(() => state as unknown as RetouchState);
  const press = (init: KeyboardEventInit, target: EventTarget = document.body) => {
    const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
    Object.defineProperty(event, 'target', { value: target });
    pickCommand(commands, event)?.perform();
  };
  return { state, press };
}

describe('retouch keys', () => {
  it.each([
    [{ key: 'z', ctrlKey: true }, 'undo'],
    [{ key: 'Z', ctrlKey: true, shiftKey: true }, 'redo'],
    [{ key: 'y', metaKey: true }, 'redo'],
    [{ key: 'c', ctrlKey: true }, 'copySelection'],
    [{ key: 'x', ctrlKey: true }, 'cutSelection'],
    [{ key: 'v', ctrlKey: true }, 'pasteClipboard'],
    [{ key: 'Delete' }, 'deleteSelection'],
  ] as const)('%o runs %s and nothing else', (init, action) => {
    const { state, press } = setup();
    press(init);
    for (const [name, fn] of Object.entries(state)) expect(fn, name).toHaveBeenCalledTimes(name === action ? 1 : 0);
  });

  it.each(['input', 'textarea', 'select'])('stand aside while typing in a %s', (tag) => {
    const { state, press } = setup();
    const field = document.createElement(tag);
    press({ key: 'z', ctrlKey: true }, field);
    press({ key: 'Delete' }, field);
    press({ key: 'v', ctrlKey: true }, field);
    for (const fn of Object.values(state)) expect(fn).not.toHaveBeenCalled();
  });

  it('a plain letter does nothing', () => {
    const { state, press } = setup();
    press({ key: 'z' });
    for (const fn of Object.values(state)) expect(fn).not.toHaveBeenCalled();
  });
});
