export { resolveTheme, applyTheme } from './theme';
export { useTheme } from './useTheme';
export { useGlobalShortcuts, PROMPT_FIELD_ATTRIBUTE } from './useGlobalShortcuts';
export { isTypingTarget, pickCommand, registerCommands, type Command, type ShortcutKey } from './shortcuts';
export { VramAlert } from './VramAlert';
