// Keyboard commands and the one rule that picks which of them a key press runs. Kept
// pure so the precedence is testable; the page, and later a tool or an editor keymap,
// each register their own list.
import type { StudioMode } from '../api/types';

export interface ShortcutKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey?: boolean;
  altKey?: boolean;
  defaultPrevented: boolean;
  target: EventTarget | null;
}

export interface Command {
  name: string;
  label: string;
  /** Also runs while the press goes to a text field. */
  whileTyping?: boolean;
  keys(press: ShortcutKey): boolean;
  enabled(): boolean;
  perform(): void;
}

export function isTypingTarget(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).tagName !== 'string') return false;
  const element = target as HTMLElement;
  const tag = element.tagName;
  return (
    tag === 'INPUT' ||
    tag === 'TEXTAREA' ||
    tag === 'SELECT' ||
    element.isContentEditable === true ||
    element.getAttribute?.('contenteditable') === 'true'
  );
}

/**
 * The command a press runs: a press that a dialog, menu or field has already handled is
 * theirs alone; while typing, only commands meant for it; otherwise the first command,
 * in order, whose keys match and which is enabled.
 */
export function pickCommand(commands: readonly Command[], press: ShortcutKey): Command | null {
  if (press.defaultPrevented) return null;
  const typing = isTypingTarget(press.target);
  return commands.find((c) => (c.whileTyping || !typing) && c.keys(press) && c.enabled()) ?? null;
}

const layers: (readonly Command[])[] = [];

/**
 * Adds a list of commands; a list registered later is tried before the earlier ones, so
 * an open tool's keys win over the page's. Returns the call that removes the list.
 */
export function registerCommands(commands: readonly Command[]): () => void {
  layers.push(commands);
  return () => {
    const at = layers.indexOf(commands);
    if (at >= 0) layers.splice(at, 1);
  };
}

export const registeredCommands = (): Command[] => [...layers].reverse().flat();

/** What the page's own commands read when a key is pressed. */
export interface ShortcutState {
  settingsOpen: boolean;
  generationsOpen: boolean;
  selectedOutputFilename: string | null;
  panelCollapsed: Partial<Record<StudioMode, boolean>>;
  mode: StudioMode;
  hasVideo: boolean;
}

export interface PageActions {
  openSettings(): void;
  focusPrompt(): void;
  closeSettings(): void;
  closeGenerations(): void;
  clearSelection(): void;
  collapsePanel(): void;
  toggleVideo(): void;
  deleteOutput(): void;
}

const withCtrl =
  (key: string, ...keys: string[]) =>
  (p: ShortcutKey) =>
    (p.ctrlKey || p.metaKey) && [key, ...keys].includes(p.key);
const plain = (key: string) => (p: ShortcutKey) => p.key === key;

/** The page-wide shortcuts, in their order of precedence. */
export function pageCommands(state: () => ShortcutState, act: PageActions): Command[] {
  const escape = plain('Escape');
  return [
    {
      name: 'openSettings',
      label: 'Open settings',
      whileTyping: true,
      keys: withCtrl(','),
      enabled: () => true,
      perform: act.openSettings,
    },
    {
      name: 'focusPrompt',
      label: 'Focus the prompt',
      whileTyping: true,
      keys: withCtrl('n', 'N'),
      enabled: () => true,
      perform: act.focusPrompt,
    },
    { name: 'closeSettings', label: 'Close settings', keys: escape, enabled: () => state().settingsOpen, perform: act.closeSettings },
    {
      name: 'closeGenerations',
      label: 'Close generations',
      keys: escape,
      enabled: () => state().generationsOpen,
      perform: act.closeGenerations,
    },
    {
      name: 'clearSelection',
      label: 'Clear the selection',
      keys: escape,
      enabled: () => Boolean(state().selectedOutputFilename),
      perform: act.clearSelection,
    },
    {
      name: 'collapsePanel',
      label: 'Collapse the panel',
      keys: escape,
      enabled: () => state().panelCollapsed[state().mode] !== true,
      perform: act.collapsePanel,
    },
    { name: 'toggleVideo', label: 'Play or pause the video', keys: plain(' '), enabled: () => state().hasVideo, perform: act.toggleVideo },
    {
      name: 'deleteOutput',
      label: 'Delete the output',
      keys: plain('Delete'),
      enabled: () => Boolean(state().selectedOutputFilename),
      perform: act.deleteOutput,
    },
  ];
}
