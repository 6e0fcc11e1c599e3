import { describe, expect, it } from 'vitest';
import { actionGroup, applyKeymapPreset, defaultKeybindings, invertKeybindings, keybindingLabels, keyComboFromEvent } from './keymap';

const press = (key: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey', boolean>> = {}) =>
  keyComboFromEvent({ key, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...mods });

describe('key combinations', () => {
  it.each([
    [press('T', { shiftKey: true }), 'shift+t'],
    [press('Z', { ctrlKey: true, shiftKey: true }), 'ctrl+shift+z'],
    [press('Z', { metaKey: true, shiftKey: true }), 'ctrl+shift+z'],
    [press('x', { altKey: true, shiftKey: true }), 'shift+alt+x'],
    [press(' '), ' '],
    [press('\\'), '\\'],
    [press('ArrowLeft'), 'arrowleft'],
    [press('Shift', { shiftKey: true }), 'shift'],
    [press('Control', { ctrlKey: true }), 'ctrl'],
  ])('%j', (combo, expected) => {
    expect(combo).toBe(expected);
  });
});

describe('keymap presets', () => {
  it('fcp leaves the four trim tools without keys and splits with ctrl+b', () => {
    const fcp = applyKeymapPreset('fcp');
    const byCombo = invertKeybindings(fcp);
    for (const tool of ['tools.ripple', 'tools.roll', 'tools.slip', 'tools.slide'] as const) {
      expect(fcp[tool]).toBe('');
      expect([...byCombo.values()]).not.toContain(tool);
    }
    expect(byCombo.get('ctrl+b')).toBe('edit.split');
    expect(byCombo.get('s')).toBeUndefined();
  });

  it('premiere binds b to the ripple tool and moves the blade to c', () => {
    const byCombo = invertKeybindings(applyKeymapPreset('premiere'));
    expect(byCombo.get('b')).toBe('tools.ripple');
    expect(byCombo.get('c')).toBe('tools.blade');
  });

  it('resolve moves s from splitting to the slip tool', () => {
    const byCombo = invertKeybindings(applyKeymapPreset('resolve'));
    expect(byCombo.get('s')).toBe('tools.slip');
    expect(byCombo.get('ctrl+b')).toBe('edit.split');
  });

  it('applying presets one after another and then the default restores the defaults', () => {
    applyKeymapPreset('fcp');
    applyKeymapPreset('premiere');
    expect(applyKeymapPreset('default')).toEqual(defaultKeybindings);
    expect(Object.keys(applyKeymapPreset('resolve'))).toEqual(Object.keys(keybindingLabels));
  });

  it('two actions on one combination: the later one in table order wins', () => {
    const byCombo = invertKeybindings({ ...defaultKeybindings, 'edit.undo': 'b' });
    expect(byCombo.get('b')).toBe('edit.undo');
    expect(byCombo.get('shift+arrowleft')).toBeUndefined();
  });

  it('every action has a default and a label; groups are the part before the dot', () => {
    expect(Object.keys(defaultKeybindings)).toEqual(Object.keys(keybindingLabels));
    expect([...new Set(Object.keys(keybindingLabels).map(actionGroup))]).toEqual([
      'tools',
      'transport',
      'marks',
      'edit',
      'project',
      'zoom',
    ]);
  });
});
