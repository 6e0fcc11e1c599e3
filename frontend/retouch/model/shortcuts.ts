// Keys of the retouch editor. They stand aside for text fields, selects and editable
// elements, so typing an instruction keeps the field's own undo, copy and Delete.
import { isTypingTarget } from '../../shell/theme/shortcuts';

export type RetouchShortcut = 'undo' | 'redo' | 'copy' | 'cut' | 'paste' | 'delete';

export interface RetouchKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  target: EventTarget | null;
}

export function retouchShortcut(e: RetouchKey): RetouchShortcut | null {
  if (isTypingTarget(e.target)) return null;
  if (e.key === 'Delete') return 'delete';
  if (!e.ctrlKey && !e.metaKey) return null;
  // With Shift held the key arrives upper-case.
  switch (e.key.toLowerCase()) {
    case 'z':
      return e.shiftKey ? 'redo' : 'undo';
    case 'y':
      return 'redo';
    case 'c':
      return 'copy';
    case 'x':
      return 'cut';
    case 'v':
      return 'paste';
    default:
      return null;
  }
}
