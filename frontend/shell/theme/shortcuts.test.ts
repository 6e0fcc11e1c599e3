import { describe, expect, it, vi } from 'vitest';
import {
  pageCommands,
  pickCommand,
  registerCommands,
  registeredCommands,
  type Command,
  type PageActions,
  type ShortcutKey,
  type ShortcutState,
} from './shortcuts';

const element = (html: string) => {
  const host = document.createElement('div');
  host.innerHTML = html;
  return host.firstElementChild as HTMLElement;
};

const idle: ShortcutState = {
  settingsOpen: false,
  generationsOpen: false,
  selectedOutputFilename: null,
  panelCollapsed: {},
  mode: 'image',
  hasVideo: false,
};

const press = (key: string, extra: Partial<ShortcutKey> = {}): ShortcutKey => ({
  key,
  ctrlKey: false,
  metaKey: false,
  defaultPrevented: false,
  target: document.body,
  ...extra,
});

const noActions = new Proxy({}, { get: () => () => undefined }) as PageActions;
const decide = (key: ShortcutKey, state: ShortcutState) =>
  pickCommand(
    pageCommands(() => state, noActions),
    key,
  )?.name ?? null;

describe('shortcut precedence', () => {
  it.each<[string, ShortcutKey, Partial<ShortcutState>, string | null]>([
    ['Ctrl+, opens settings', press(',', { ctrlKey: true }), {}, 'openSettings'],
    ['Cmd+, opens settings even while typing', press(',', { metaKey: true, target: element('<input>') }), {}, 'openSettings'],
    ['Ctrl+N focuses the prompt', press('N', { ctrlKey: true }), {}, 'focusPrompt'],
    [
      'Escape: settings first',
      press('Escape'),
      { settingsOpen: true, generationsOpen: true, selectedOutputFilename: 'a' },
      'closeSettings',
    ],
    ['Escape: then the generations menu', press('Escape'), { generationsOpen: true, selectedOutputFilename: 'a' }, 'closeGenerations'],
    ['Escape: then the selection', press('Escape'), { selectedOutputFilename: 'a' }, 'clearSelection'],
    ['Escape: then the panel', press('Escape'), {}, 'collapsePanel'],
    ['Escape: collapses in modes without a panel too', press('Escape'), { mode: 'gallery' }, 'collapsePanel'],
    ['Escape: nothing when the panel is collapsed', press('Escape'), { panelCollapsed: { image: true } }, null],
    ['Escape in a text field does nothing', press('Escape', { target: element('<input>') }), { selectedOutputFilename: 'a' }, null],
    ['Escape in a text area does nothing', press('Escape', { target: element('<textarea></textarea>') }), {}, null],
    ['Escape in a select does nothing', press('Escape', { target: element('<select></select>') }), {}, null],
    ['Escape in an editable element does nothing', press('Escape', { target: element('<div contenteditable="true"></div>') }), {}, null],
    ['Escape already handled by a dialog does nothing', press('Escape', { defaultPrevented: true }), { settingsOpen: true }, null],
    ['Space with a video toggles it', press(' '), { hasVideo: true }, 'toggleVideo'],
    ['Space without a video keeps its default', press(' '), {}, null],
    ['Delete with a selection deletes it', press('Delete'), { selectedOutputFilename: 'a.png' }, 'deleteOutput'],
    ['Delete without a selection does nothing', press('Delete'), {}, null],
    ['Delete while typing never deletes', press('Delete', { target: element('<input>') }), { selectedOutputFilename: 'a.png' }, null],
    ['Delete already handled does nothing', press('Delete', { defaultPrevented: true }), { selectedOutputFilename: 'a.png' }, null],
  ])('%s', (_name, key, state, action) => {
    expect(decide(key, { ...idle, ...state })).toBe(action);
  });
});

describe('registered command lists', () => {
  const command = (name: string, key: string, extra: Partial<Command> = {}): Command => ({
    name,
    label: name,
    keys: (p) => p.key === key,
    enabled: () => true,
    perform: vi.fn(),
    ...extra,
  });

  it('a list registered later is tried first, and the earlier one again once it leaves', () => {
    const removePage = registerCommands([command('collapsePanel', 'Escape'), command('deleteOutput', 'Delete')]);
    const removeTool = registerCommands([command('cancelLasso', 'Escape')]);
    expect(pickCommand(registeredCommands(), press('Escape'))?.name).toBe('cancelLasso');
    expect(pickCommand(registeredCommands(), press('Delete'))?.name).toBe('deleteOutput');
    removeTool();
    expect(pickCommand(registeredCommands(), press('Escape'))?.name).toBe('collapsePanel');
    removePage();
    expect(registeredCommands()).toEqual([]);
  });

  it('a disabled command leaves the press to the next one, and typing keeps out all not meant for it', () => {
    const remove = registerCommands([command('toolEscape', 'Escape', { enabled: () => false }), command('pageEscape', 'Escape')]);
    expect(pickCommand(registeredCommands(), press('Escape'))?.name).toBe('pageEscape');
    expect(pickCommand(registeredCommands(), press('Escape', { target: element('<input>') }))).toBeNull();
    remove();
  });
});
