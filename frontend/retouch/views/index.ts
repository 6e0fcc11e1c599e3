export { RetouchCanvas } from './RetouchCanvas';
export { RetouchPanel } from './RetouchPanel';
export { RetouchToolStrip } from './ToolBar';
export { RETOUCH_TOOL_ICONS } from './toolIcons';
