// The editor's keys as registered commands: they outrank the page's own, and stand aside
// while the press goes to a text field, select or editable element.
import type { Command } from '../../shell/theme';
import { retouchShortcut, type RetouchKey, type RetouchShortcut } from '../model';
import type { RetouchState } from '../store';

const LABELS: Record<RetouchShortcut, string> = {
  undo: 'Undo the last edit',
  redo: 'Redo the edit',
  copy: 'Copy the selection',
  cut: 'Cut the selection',
  paste: 'Paste as an overlay',
  delete: 'Delete the selected pixels',
};

export function retouchCommands(state: () => RetouchState): Command[] {
  const perform: Record<RetouchShortcut, () => void> = {
    undo: () => state().undo(),
    redo: () => state().redo(),
    copy: () => void state().copySelection(),
    cut: () => void state().cutSelection(),
    paste: () => state().pasteClipboard(),
    delete: () => void state().deleteSelection(),
  };
  return (Object.keys(LABELS) as RetouchShortcut[]).map((name) => ({
    name: `retouch.${name}`,
    label: LABELS[name],
    // The page passes the key event itself, which carries Shift.
    keys: (press) =>
      retouchShortcut({
        key: press.key,
        ctrlKey: press.ctrlKey,
        metaKey: press.metaKey,
        shiftKey: (press as Partial<RetouchKey>).shiftKey ?? false,
        target: press.target,
      }) === name,
    enabled: () => true,
    perform: perform[name],
  }));
}
