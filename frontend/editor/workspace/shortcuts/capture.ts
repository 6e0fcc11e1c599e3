// What a key press does while the shortcut editor waits for a new key.
import { keyComboFromEvent, type EditorAction, type KeyPress, type Keybindings } from '../../model';

export type CaptureStep = { kind: 'cancel' } | { kind: 'wait' } | { kind: 'bind'; combo: string };

const modifierOnly = new Set(['control', 'shift', 'alt', 'altgraph', 'meta', 'os']);

export function captureStep(press: KeyPress): CaptureStep {
  if (press.key === 'Escape') return { kind: 'cancel' };
  if (modifierOnly.has(press.key.toLowerCase())) return { kind: 'wait' };
  return { kind: 'bind', combo: keyComboFromEvent(press) };
}

/**
 * The bindings with the combination given to the action. An action that held the same
 * combination loses it, so every key shown in the editor is the key that runs its action.
 */
export function bindCaptured(bindings: Keybindings, action: EditorAction, combo: string): Keybindings {
  const next = { ...bindings };
  for (const other of Object.keys(next) as EditorAction[]) {
    if (other !== action && next[other] === combo) next[other] = '';
  }
  next[action] = combo;
  return next;
}

/** A combination as the key button shows it. */
export function comboLabel(combo: string): string {
  if (!combo) return '—';
  return combo === ' ' ? 'space' : combo.replace(/\+ $/, '+space');
}
