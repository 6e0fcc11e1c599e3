import type { EditorTool } from '../../store/editorState';

export interface ToolEntry {
  id: EditorTool;
  label: string;
  /** Shown beside the label; the keys that switch tools come from the keymap. */
  key: string;
}

export const primaryTools: readonly ToolEntry[] = [
  { id: 'select', label: 'Select', key: 'V' },
  { id: 'track-select-forward', label: 'Track Fwd', key: 'T' },
  { id: 'blade', label: 'Blade', key: 'B' },
];

export const trimTools: readonly ToolEntry[] = [
  { id: 'ripple', label: 'Ripple', key: 'R' },
  { id: 'roll', label: 'Roll', key: 'N' },
  { id: 'slip', label: 'Slip', key: 'Y' },
  { id: 'slide', label: 'Slide', key: 'U' },
];
