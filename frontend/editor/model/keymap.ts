// Keyboard actions, their default keys and the keymap presets. A combination is the held
// modifiers in the order ctrl, shift, alt, then the key, joined by "+", in lower case.

export const keybindingLabels = {
  'tools.select': 'Select tool',
  'tools.blade': 'Blade/Razor tool',
  'tools.ripple': 'Ripple edit tool',
  'tools.roll': 'Roll edit tool',
  'tools.slip': 'Slip tool',
  'tools.slide': 'Slide tool',
  'tools.trackSelectFwd': 'Track select forward',
  'transport.play': 'Play/Pause',
  'transport.shuttleBack': 'Shuttle reverse (J)',
  'transport.stop': 'Stop shuttle (K)',
  'transport.shuttleFwd': 'Shuttle forward (L)',
  'transport.frameBack': 'Step 1 frame back',
  'transport.frameFwd': 'Step 1 frame forward',
  'transport.jumpBack': 'Jump back',
  'transport.jumpFwd': 'Jump forward',
  'transport.home': 'Go to start',
  'transport.end': 'Go to end',
  'marks.in': 'Set in point',
  'marks.out': 'Set out point',
  'marks.clearBoth': 'Clear in/out',
  'edit.split': 'Split at playhead',
  'edit.delete': 'Ripple delete',
  'edit.cut': 'Cut',
  'edit.copy': 'Copy',
  'edit.paste': 'Paste',
  'edit.duplicate': 'Duplicate',
  'edit.selectAll': 'Select all',
  'edit.deselect': 'Deselect / Escape',
  'edit.undo': 'Undo',
  'edit.redo': 'Redo',
  'project.save': 'Save project',
  'project.export': 'Open export',
  'project.gapGen': 'Gap generation',
  'project.viewToggle': 'Timeline/Storyboard toggle',
  'zoom.in': 'Zoom in',
  'zoom.out': 'Zoom out',
} as const;

export type EditorAction = keyof typeof keybindingLabels;
export type Keybindings = Record<EditorAction, string>;

export const defaultKeybindings: Readonly<Keybindings> = Object.freeze({
  'tools.select': 'v',
  'tools.blade': 'b',
  'tools.ripple': 'r',
  'tools.roll': 'n',
  'tools.slip': 'y',
  'tools.slide': 'u',
  'tools.trackSelectFwd': 'shift+t',
  'transport.play': ' ',
  'transport.shuttleBack': 'j',
  'transport.stop': 'k',
  'transport.shuttleFwd': 'l',
  'transport.frameBack': 'shift+j',
  'transport.frameFwd': 'shift+l',
  'transport.jumpBack': 'arrowleft',
  'transport.jumpFwd': 'arrowright',
  'transport.home': 'home',
  'transport.end': 'end',
  'marks.in': 'i',
  'marks.out': 'o',
  'marks.clearBoth': 'shift+x',
  'edit.split': 's',
  'edit.delete': 'delete',
  'edit.cut': 'ctrl+x',
  'edit.copy': 'ctrl+c',
  'edit.paste': 'ctrl+v',
  'edit.duplicate': 'ctrl+d',
  'edit.selectAll': 'ctrl+a',
  'edit.deselect': 'escape',
  'edit.undo': 'ctrl+z',
  'edit.redo': 'ctrl+shift+z',
  'project.save': 'ctrl+s',
  'project.export': 'ctrl+e',
  'project.gapGen': 'g',
  'project.viewToggle': '\\',
  'zoom.in': '=',
  'zoom.out': '-',
});

/** The group of an action: the part of its key before the first ".". */
export const actionGroup = (action: string) => action.split('.')[0];

/** Each preset lists only what it changes; an empty text unbinds the action. */
export const keymapPresets = {
  default: {},
  premiere: {
    'tools.blade': 'c',
    'tools.ripple': 'b',
    'tools.roll': 'n',
    'tools.slip': 'y',
    'tools.slide': 'u',
    'edit.redo': 'ctrl+shift+z',
  },
  resolve: {
    'tools.blade': 'b',
    'tools.ripple': 'r',
    'tools.slip': 's',
    'tools.slide': '',
    'edit.split': 'ctrl+b',
    'edit.redo': 'ctrl+shift+z',
  },
  fcp: {
    'tools.blade': 'b',
    'tools.ripple': '',
    'tools.roll': '',
    'tools.slip': '',
    'tools.slide': '',
    'edit.split': 'ctrl+b',
    'edit.redo': 'ctrl+shift+z',
  },
} as const satisfies Record<string, Partial<Keybindings>>;

export type KeymapPreset = keyof typeof keymapPresets;

/** Defaults with the preset laid over them, in the defaults' order. */
export function applyKeymapPreset(preset: KeymapPreset): Keybindings {
  return { ...defaultKeybindings, ...keymapPresets[preset] };
}

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

const modifierKeys = new Set(['control', 'shift', 'alt', 'altgraph', 'meta', 'os']);

/** The combination of a key press; Command counts as ctrl, a modifier alone adds no key. */
export function keyComboFromEvent(event: KeyPress): string {
  const parts: string[] = [];
  if (event.ctrlKey || event.metaKey) parts.push('ctrl');
  if (event.shiftKey) parts.push('shift');
  if (event.altKey) parts.push('alt');
  const key = event.key.toLowerCase();
  if (!modifierKeys.has(key)) parts.push(key);
  return parts.join('+');
}

/** Combination to action over the bound actions; a later action wins a shared combination. */
export function invertKeybindings(bindings: Partial<Record<string, string>>): Map<string, EditorAction> {
  const byCombo = new Map<string, EditorAction>();
  for (const [action, combo] of Object.entries(bindings)) {
    if (combo) byCombo.set(combo, action as EditorAction);
  }
  return byCombo;
}
