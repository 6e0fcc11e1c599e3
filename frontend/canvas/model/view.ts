// Which of its four views the canvas shows; the first rule that holds wins.
import type { QueueItem, StudioMode } from '../../shell/api/types';
import type { DropRule } from '../../shell/layout/modeConfig';
import type { QuimbelCompare } from '../../shell/stores';

export type CanvasView =
  | { kind: 'compare'; pair: QuimbelCompare }
  | { kind: 'selected'; filename: string }
  | { kind: 'item'; item: QueueItem }
  | { kind: 'empty' };

export interface CanvasViewInputs {
  mode: StudioMode;
  quimbelCompare: QuimbelCompare | null;
  selectedOutputFilename: string | null;
  canvasItemId: string | null;
  items: readonly QueueItem[];
}

export function chooseCanvasView(s: CanvasViewInputs): CanvasView {
  if (s.mode === 'quimbel' && s.quimbelCompare) return { kind: 'compare', pair: s.quimbelCompare };
  if (s.selectedOutputFilename) return { kind: 'selected', filename: s.selectedOutputFilename };
  const item = s.canvasItemId == null ? undefined : s.items.find((i) => i.id === s.canvasItemId);
  if (item) return { kind: 'item', item };
  return { kind: 'empty' };
}

export function emptySubtitle(drop: DropRule | undefined): string {
  return drop?.subtitle ?? 'Compose a prompt and add it to the queue to begin';
}

export type DropDecision = { kind: 'reject'; message: string } | { kind: 'video' } | { kind: 'image' };

/** Routing of the first dropped file by the mode's drop rule and the file's type; null: no drops. */
export function classifyDrop(drop: DropRule | undefined, fileType: string): DropDecision | null {
  if (!drop) return null;
  if (fileType.startsWith('video/') && drop.accepts.includes('video')) return { kind: 'video' };
  if (fileType.startsWith('image/') && drop.accepts.includes('image')) return { kind: 'image' };
  return { kind: 'reject', message: drop.reject };
}

/** The prompt line under the item view (none for retexture jobs). */
export function itemPromptText(item: Pick<QueueItem, 'mode' | 'prompt' | 'video_prompt'>): string | null {
  if (item.mode === 'velunt') return null;
  if (item.mode === 'video' && item.video_prompt) return item.video_prompt;
  return item.prompt ?? '';
}
