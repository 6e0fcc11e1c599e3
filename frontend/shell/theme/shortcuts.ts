// Which page-wide action a key press asks for. Kept pure so the precedence is testable.
import type { StudioMode } from '../api/types';

export type ShortcutAction =
  | 'openSettings'
  | 'focusPrompt'
  | 'closeSettings'
  | 'closeGenerations'
  | 'clearSelection'
  | 'collapsePanel'
  | 'toggleVideo'
  | 'deleteOutput'
  | null;

export interface ShortcutKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  defaultPrevented: boolean;
  target: EventTarget | null;
}

export interface ShortcutState {
  settingsOpen: boolean;
  generationsOpen: boolean;
  selectedOutputFilename: string | null;
  panelCollapsed: Partial<Record<StudioMode, boolean>>;
  mode: StudioMode;
  hasVideo: boolean;
}

export function isTypingTarget(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).tagName !== 'string') return false;
  const element = target as HTMLElement;
  const tag = element.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || element.isContentEditable === true ||
    element.getAttribute?.('contenteditable') === 'true';
}

export function decideShortcut(event: ShortcutKey, state: ShortcutState): ShortcutAction {
  // A press that a dialog, menu or field has already handled is theirs alone.
  if (event.defaultPrevented) return null;
  if (event.ctrlKey || event.metaKey) {
    if (event.key === ',') return 'openSettings';
    if (event.key === 'n' || event.key === 'N') return 'focusPrompt';
  }
  if (isTypingTarget(event.target)) return null;
  switch (event.key) {
    case 'Escape':
      if (state.settingsOpen) return 'closeSettings';
      if (state.generationsOpen) return 'closeGenerations';
      if (state.selectedOutputFilename) return 'clearSelection';
      if (state.panelCollapsed[state.mode] !== true) return 'collapsePanel';
      return null;
    case ' ':
      return state.hasVideo ? 'toggleVideo' : null;
    case 'Delete':
      return state.selectedOutputFilename ? 'deleteOutput' : null;
    default:
      return null;
  }
}
