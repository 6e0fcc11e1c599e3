// Which of its four views the canvas shows; the first rule that holds wins.
import type { QueueItem, StudioMode } from '../../shell/api/types';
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

export const dropModes: readonly StudioMode[] = ['velunt', 'quimbel'];

export function emptySubtitle(mode: StudioMode): string {
  if (mode === 'velunt') return 'Compose a prompt or drop a video here';
  if (mode === 'quimbel') return 'Compose a prompt or drop a file here';
  return 'Compose a prompt and add it to the queue to begin';
}

export type DropDecision =
  | { kind: 'reject'; message: string }
  | { kind: 'video' }
  | { kind: 'image' };

/** Routing of the first dropped file by the current mode and the file's type. */
export function classifyDrop(mode: StudioMode, fileType: string): DropDecision | null {
  const isVideo = fileType.startsWith('video/');
  if (mode === 'velunt') return isVideo ? { kind: 'video' } : { kind: 'reject', message: 'Retexture requires a video file' };
  if (mode === 'quimbel') {
    if (isVideo) return { kind: 'video' };
    if (fileType.startsWith('image/')) return { kind: 'image' };
    return { kind: 'reject', message: 'Drop an image or video file' };
  }
  return null;
}

/** The prompt line under the item view (none for retexture jobs). */
export function itemPromptText(item: Pick<QueueItem, 'mode' | 'prompt' | 'video_prompt'>): string | null {
  if (item.mode === 'velunt') return null;
  if (item.mode === 'video' && item.video_prompt) return item.video_prompt;
  return item.prompt ?? '';
}
