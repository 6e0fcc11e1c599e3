import { afterEach, describe, expect, it } from 'vitest';
import {
  pageCommands,
  pickCommand,
  registerCommands,
  registeredCommands,
  type PageActions,
  type ShortcutKey,
} from '../../../shell/theme/shortcuts';
import { applyKeymapPreset, type KeymapPreset } from '../../model';
import { V1, clip } from '../../model/testing/fixtures';
import { createEditorStore } from '../../store/editorStore';
import { createEditorDispatcher } from './dispatcher';
import { editorCommands } from './editorCommands';

let forget: () => void = () => undefined;
afterEach(() => forget());

function setup(preset: KeymapPreset = 'default') {
  const made = createEditorStore();
  forget = made.forget;
  made.store.setState({ keybindings: applyKeymapPreset(preset), clips: [clip('c', V1, 0, 10)], playheadPosition: 5 });
  let clock = 0;
  const dispatcher = createEditorDispatcher(made.store, () => clock);
  const press = (combo: string, at = clock) => {
    clock = at;
    const parts = combo.split('+');
    const key = combo === ' ' ? ' ' : parts.at(-1)!;
    const event = {
      key,
      ctrlKey: parts.includes('ctrl'),
      metaKey: false,
      shiftKey: parts.includes('shift'),
      altKey: parts.includes('alt'),
    };
    const action = dispatcher.actionFor(event);
    if (action) dispatcher.run(action, event);
    return action;
  };
  return { store: made.store, press };
}

describe('keymap presets through the dispatcher', () => {
  it.each([
    ['default', 'b', 'blade'],
    ['default', 'r', 'ripple'],
    ['default', 'shift+t', 'track-select-forward'],
    ['default', 'c', null],
    ['premiere', 'c', 'blade'],
    ['premiere', 'b', 'ripple'],
    ['resolve', 's', 'slip'],
    ['resolve', 'u', null],
    ['fcp', 'b', 'blade'],
    ['fcp', 'r', null],
    ['fcp', 'y', null],
  ] as const)('%s: %s picks the tool %s', (preset, combo, tool) => {
    const { store, press } = setup(preset);
    store.setState({ activeTool: 'roll' });
    press(combo);
    expect(store.getState().activeTool).toBe(tool ?? 'roll');
  });

  it.each([
    ['default', 's', 2],
    ['default', 'ctrl+b', 1],
    ['resolve', 'ctrl+b', 2],
    ['fcp', 's', 1],
  ] as const)('%s: %s splits the selection into %i clips', (preset, combo, count) => {
    const { store, press } = setup(preset);
    store.getState().selectClip('c');
    press(combo);
    expect(store.getState().clips).toHaveLength(count);
  });

  it('Shift+ArrowLeft names no default action; a bound Shift jump moves a whole second', () => {
    const { store, press } = setup();
    expect(press('shift+arrowleft')).toBeNull();
    expect(store.getState().playheadPosition).toBe(5);
    press('arrowleft');
    expect(store.getState().playheadPosition).toBeCloseTo(5 - 1 / 30);
    store.setState({ keybindings: { ...store.getState().keybindings, 'transport.jumpBack': 'shift+arrowleft' } });
    press('shift+arrowleft');
    expect(store.getState().playheadPosition).toBeCloseTo(4 - 1 / 30);
  });

  it('the later action wins a combination two actions share', () => {
    const { store, press } = setup();
    store.setState({ keybindings: { ...store.getState().keybindings, 'edit.undo': 'b' } });
    store.getState().selectClip('c');
    press('s');
    press('b');
    expect(store.getState().clips).toHaveLength(1);
    expect(store.getState().activeTool).toBe('select');
  });
});

describe('transport keys', () => {
  it('L three times quickly plays at 4; a pause of 400 ms starts again at 1', () => {
    const { store, press } = setup();
    press('l', 0);
    press('l', 399);
    press('l', 700);
    expect(store.getState()).toMatchObject({ isPlaying: true, shuttleSpeed: 4 });
    press('l', 1100);
    expect(store.getState().shuttleSpeed).toBe(1);
    press('l', 1200);
    press('l', 1300);
    press('l', 1400);
    press('l', 1500);
    expect(store.getState().shuttleSpeed).toBe(8);
  });

  it('J stops a forward shuttle and from a standstill plays backwards ever faster', () => {
    const { store, press } = setup();
    press('l');
    press('j');
    expect(store.getState()).toMatchObject({ isPlaying: false, shuttleSpeed: 0 });
    const speeds = [1, 2, 3, 4, 5].map(() => (press('j'), store.getState().shuttleSpeed));
    expect(speeds).toEqual([-1, -2, -4, -8, -8]);
    expect(store.getState().isPlaying).toBe(true);
    press('k');
    expect(store.getState()).toMatchObject({ isPlaying: false, shuttleSpeed: 0 });
  });

  it('frame steps pause; home, end, marks and zoom', () => {
    const { store, press } = setup();
    store.setState({ isPlaying: true });
    press('shift+l');
    expect(store.getState().isPlaying).toBe(false);
    expect(store.getState().playheadPosition).toBeCloseTo(5 + 1 / 30);
    press('end');
    expect(store.getState().playheadPosition).toBe(10);
    press('o');
    press('home');
    press('i');
    expect([store.getState().inPoint, store.getState().outPoint]).toEqual([0, 10]);
    press('shift+x');
    expect([store.getState().inPoint, store.getState().outPoint]).toEqual([null, null]);
    press('=');
    expect(store.getState().zoomLevel).toBe(100);
  });

  it('Escape leaves export mode with no tab shown, else clears the selection', () => {
    const { store, press } = setup();
    store.getState().selectClip('c');
    store.getState().setEditorMode('ship');
    press('escape');
    expect(store.getState()).toMatchObject({ editorMode: 'edit', activePanel: 'media' });
    expect(store.getState().selectedClipIds.size).toBe(1);
    press('escape');
    expect(store.getState().selectedClipIds.size).toBe(0);
  });
});

describe('the editor layer over the page commands', () => {
  const pagePress = (key: string, target: EventTarget = document.body): ShortcutKey => ({
    key,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    defaultPrevented: false,
    target,
  });
  const state = {
    settingsOpen: false,
    generationsOpen: false,
    selectedOutputFilename: 'x.png',
    panelCollapsed: {},
    mode: 'fiskarel' as const,
    hasVideo: true,
  };
  const noActions = new Proxy({}, { get: () => () => undefined }) as PageActions;

  it.each([
    [' ', true, 'editorKeymap'],
    ['Delete', true, 'editorKeymap'],
    ['Escape', true, 'editorKeymap'],
    [' ', false, 'toggleVideo'],
    ['Delete', false, 'deleteOutput'],
  ])('%j with the editor active %s runs %s', (key, active, expected) => {
    const { store } = setup();
    const removePage = registerCommands(pageCommands(() => state, noActions));
    const removeEditor = registerCommands(
      editorCommands(
        createEditorDispatcher(store),
        () => active,
        () => false,
      ),
    );
    expect(pickCommand(registeredCommands(), pagePress(key))?.name).toBe(expected);
    removeEditor();
    removePage();
  });

  it.each([
    ['a slider', '<input type="range">', ' ', 'editorKeymap'],
    ['a check box', '<input type="checkbox">', 'Delete', 'editorKeymap'],
    ['a button', '<button>x</button>', ' ', 'editorKeymap'],
    ['a text field', '<input>', ' ', undefined],
    ['a number field', '<input type="number">', 'Delete', undefined],
  ])('with %s focused, %j runs %s', (_name, html, key, expected) => {
    const { store } = setup();
    const box = document.createElement('div');
    box.innerHTML = html;
    const removeEditor = registerCommands(
      editorCommands(
        createEditorDispatcher(store),
        () => true,
        () => false,
      ),
    );
    expect(pickCommand(registeredCommands(), pagePress(key, box.firstElementChild!))?.name).toBe(expected);
    removeEditor();
  });

  it('behind an open dialog or menu no editor action runs, and the page keys stay held', () => {
    const { store } = setup();
    store.getState().selectClip('c');
    const removePage = registerCommands(pageCommands(() => state, noActions));
    const removeEditor = registerCommands(
      editorCommands(
        createEditorDispatcher(store),
        () => true,
        () => true,
      ),
    );
    expect(pickCommand(registeredCommands(), pagePress('Delete'))?.name).toBe('editorHoldsPageKeys');
    expect(pickCommand(registeredCommands(), pagePress('b'))).toBeNull();
    removeEditor();
    removePage();
  });

  it('an unbound Space is held by the editor; a key typed into a field reaches no editor action', () => {
    const { store } = setup();
    store.setState({ keybindings: { ...store.getState().keybindings, 'transport.play': '' } });
    const removePage = registerCommands(pageCommands(() => state, noActions));
    const removeEditor = registerCommands(
      editorCommands(
        createEditorDispatcher(store),
        () => true,
        () => false,
      ),
    );
    expect(pickCommand(registeredCommands(), pagePress(' '))?.name).toBe('editorHoldsPageKeys');
    expect(pickCommand(registeredCommands(), pagePress('b', document.createElement('input')))).toBeNull();
    removeEditor();
    removePage();
  });
});
