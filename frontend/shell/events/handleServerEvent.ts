// Turns one event-stream message into store updates, toasts and the memory alert.
import type { CharacterReference, QueueItem, QueueStatus, ServerEvent } from '../api/types';
import { friendlyError } from '../feedback/friendlyError';
import type { ToastType } from '../feedback/toast';
import type { QueueState } from '../stores/queueStore';
import { isRunning } from '../stores/statuses';
import type { UiState } from '../stores/uiStore';

export interface EventDeps {
  queue: () => Pick<QueueState, 'items' | 'updateItem' | 'refreshOutputs' | 'clearGenerating' | 'syncItems'>;
  ui: () => Pick<
    UiState,
    | 'canvasItemId'
    | 'selectedOutputFilename'
    | 'setCanvasItem'
    | 'setAppReady'
    | 'addConsoleLine'
    | 'setVramAlert'
    | 'onModelDownloadComplete'
    | 'onModelDownloadFailed'
  >;
  toast: (message: string, type: ToastType) => void;
  /** The character library's receiver, once that subsystem has registered one. */
  updateCharacterRef: (characterId: string, ref: CharacterReference) => void;
}

/** Canvas statuses that leave the canvas free for a new job. */
const CANVAS_FREE: ReadonlySet<QueueStatus> = new Set(['complete', 'failed', 'pending']);
/** Statuses that keep the item on the canvas when the canvas already shows it. */
const CANVAS_FOLLOW: ReadonlySet<QueueStatus> = new Set([
  'image_generating',
  'video_generating',
  'audio_generating',
  'image_done',
  'complete',
]);

export function completionKind(item: QueueItem): string {
  switch (item.mode) {
    case 'velunt':
      return 'Retexture';
    case 'video':
      return 'Video';
    case 'harnoval':
      return item.style === 'Quality' || item.style === 'Fast' ? 'Lip sync' : 'Audio';
    default:
      return 'Image';
  }
}

const ignore = () => undefined;

function onItemUpdated(item: QueueItem, deps: EventDeps): void {
  const queue = deps.queue();
  queue.updateItem(item);
  const { canvasItemId, selectedOutputFilename, setCanvasItem } = deps.ui();
  const status = item.status;
  const running = isRunning(status);
  const canvasItem = canvasItemId ? deps.queue().items.find((existing) => existing.id === canvasItemId) : undefined;
  const canvasBusy = canvasItem !== undefined && !CANVAS_FREE.has(canvasItem.status);
  if ((running && !canvasBusy && !selectedOutputFilename) || (canvasItemId === item.id && CANVAS_FOLLOW.has(status))) {
    setCanvasItem(item.id);
  }
  if (status === 'complete' || status === 'image_done') {
    queue.refreshOutputs().catch(ignore);
    deps.toast(`${completionKind(item)} generation complete`, 'success');
  } else if (status === 'failed') {
    const text = item.error || 'Generation failed';
    if (/vram guard/i.test(text)) deps.ui().setVramAlert(text);
    else deps.toast(friendlyError(text, 'Generation'), 'error');
  }
}

function dispatch(event: ServerEvent, deps: EventDeps): void {
  switch (event.type) {
    case 'app_status':
      if (event.data.ready === true) deps.ui().setAppReady(true);
      return;
    case 'log_line':
      deps.ui().addConsoleLine(event.data);
      return;
    case 'character_ref_added':
      deps.updateCharacterRef(event.data.character_id, event.data.ref);
      return;
    case 'output_ready':
      deps.queue().refreshOutputs().catch(ignore);
      return;
    case 'model_download_complete':
      deps.ui().onModelDownloadComplete();
      deps.toast(`Downloaded: ${event.data.name}`, 'success');
      return;
    case 'model_download_failed':
      deps.ui().onModelDownloadFailed();
      deps.toast(`Download failed: ${event.data.name}`, 'error');
      return;
    case 'item_updated':
      onItemUpdated(event.data, deps);
      return;
    default:
      return;
  }
}

/** Handles one message's data text; anything unparseable or malformed is dropped quietly. */
export function handleServerMessage(text: string, deps: EventDeps): void {
  try {
    const event = JSON.parse(text) as ServerEvent;
    if (!event || typeof event !== 'object') return;
    if (event.type === 'item_updated' && (!event.data || typeof event.data.id !== 'string')) return;
    dispatch(event, deps);
  } catch {
    // A damaged message must not stop the stream.
  }
}

/** After a lost connection comes back: running jobs are marked failed, then the server's list replaces them. */
export function onStreamRecovered(deps: EventDeps): void {
  deps.queue().clearGenerating();
  deps.queue().syncItems().catch(ignore);
  deps.toast('Reconnected', 'success');
}

export function onStreamLost(deps: EventDeps): void {
  deps.toast('Connection lost, reconnecting...', 'warning');
}
