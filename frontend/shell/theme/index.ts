export { resolveTheme, applyTheme } from './theme';
export { useTheme } from './useTheme';
export { useGlobalShortcuts, PROMPT_FIELD_ATTRIBUTE } from './useGlobalShortcuts';
export { decideShortcut, isTypingTarget } from './shortcuts';
export { VramAlert } from './VramAlert';
