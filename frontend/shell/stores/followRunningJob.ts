// After a reload the canvas has nothing to show while a job of its mode may still run on
// the server: once the queue has loaded, an empty canvas follows the newest such job.
import type { QueueItem, StudioMode } from '../api/types';
import { isRunning } from '../format';
import { useQueueStore } from './queueStore';
import { useUiStore } from './uiStore';

/** The queue lists jobs oldest first. */
export function newestRunningId(items: readonly QueueItem[], mode: StudioMode): string | null {
  const running = items.filter((i) => i.mode === mode && isRunning(i.status));
  return running.length > 0 ? running[running.length - 1].id : null;
}

export function followRunningJob(): void {
  const ui = useUiStore.getState();
  if (ui.canvasItemId !== null || ui.selectedOutputFilename !== null) return;
  const id = newestRunningId(useQueueStore.getState().items, ui.mode);
  if (id) ui.setCanvasItem(id);
}
