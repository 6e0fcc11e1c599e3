// The editor's keys as one layer of the studio's commands. Registered after the page's own,
// so in the editor Space, Delete and Escape are the editor's, and never reach the page's
// video toggle, output deletion or panel collapse.
import type { Command, ShortcutKey } from '../../../shell/theme';
import type { EditorAction } from '../../model';
import type { EditorDispatcher } from './dispatcher';

const pageKeys = new Set([' ', 'Delete', 'Escape']);

const pressOf = (p: ShortcutKey) => ({
  key: p.key,
  ctrlKey: p.ctrlKey,
  metaKey: p.metaKey,
  shiftKey: p.shiftKey ?? false,
  altKey: p.altKey ?? false,
});

/**
 * `active` tells whether the editor has the keys now (its mode shows and no dialog or menu of
 * the page is open).
 */
export function editorCommands(dispatcher: EditorDispatcher, active: () => boolean): Command[] {
  let matched: { action: EditorAction; shiftKey: boolean } | null = null;
  return [
    {
      name: 'editorKeymap',
      label: 'Editor shortcut',
      keys: (p) => {
        const action = dispatcher.actionFor(pressOf(p));
        matched = action ? { action, shiftKey: p.shiftKey ?? false } : null;
        return matched !== null;
      },
      enabled: active,
      perform: () => {
        if (matched) dispatcher.run(matched.action, matched);
      },
    },
    {
      // An unbound Space, Delete or Escape does nothing in the editor.
      name: 'editorHoldsPageKeys',
      label: 'Keep page keys out of the editor',
      keys: (p) => pageKeys.has(p.key) && !p.ctrlKey && !p.metaKey,
      enabled: active,
      perform: () => undefined,
    },
  ];
}
