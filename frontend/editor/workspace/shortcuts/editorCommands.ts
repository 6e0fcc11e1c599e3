// The editor's keys as one layer of the studio's commands. Registered after the page's own,
// so in the editor Space, Delete and Escape are the editor's, and never reach the page's
// video toggle, output deletion or panel collapse.
import type { Command, ShortcutKey } from '../../../shell/theme';
import type { EditorAction } from '../../model';
import type { EditorDispatcher } from './dispatcher';
import { keepsKey, overlayOpen } from './keyTarget';

const pageKeys = new Set([' ', 'Delete', 'Escape']);

const pressOf = (p: ShortcutKey) => ({
  key: p.key,
  ctrlKey: p.ctrlKey,
  metaKey: p.metaKey,
  shiftKey: p.shiftKey ?? false,
  altKey: p.altKey ?? false,
});

/**
 * `active` tells whether the editor shows (and no page dialog holds the keys). The editor's
 * own rule decides which focused elements keep which keys from it, so its keymap runs beside
 * the page's text-field rule rather than under it; an open dialog or menu takes every key.
 */
export function editorCommands(dispatcher: EditorDispatcher, active: () => boolean, overlay: () => boolean = overlayOpen): Command[] {
  let matched: { action: EditorAction; shiftKey: boolean } | null = null;
  return [
    {
      name: 'editorKeymap',
      label: 'Editor shortcut',
      whileTyping: true,
      keys: (p) => {
        if (keepsKey(p.target, p.key)) return false;
        const action = dispatcher.actionFor(pressOf(p));
        matched = action ? { action, shiftKey: p.shiftKey ?? false } : null;
        return matched !== null;
      },
      enabled: () => active() && !overlay(),
      perform: () => {
        if (matched) dispatcher.run(matched.action, matched);
      },
    },
    {
      // An unbound Space, Delete or Escape does nothing in the editor, nor behind its dialogs.
      name: 'editorHoldsPageKeys',
      label: 'Keep page keys out of the editor',
      keys: (p) => pageKeys.has(p.key) && !p.ctrlKey && !p.metaKey,
      enabled: active,
      perform: () => undefined,
    },
  ];
}
