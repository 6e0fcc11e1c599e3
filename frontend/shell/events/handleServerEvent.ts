// Turns one event-stream message into store updates, toasts and the memory alert.
import { isOutputRecord, isRecord, readQueueItem, resultOutputNames } from '../api/guards';
import type { CharacterReference, OutputRecord, QueueItem, QueueStatus, ServerEvent } from '../api/types';
import { friendlyJobError } from '../feedback/friendlyError';
import { jobLabel } from '../layout/modeConfig';
import type { ToastType } from '../feedback/toast';
import { listsOutput } from '../outputsList';
import type { QueueState } from '../stores/queueStore';
import { isDone, isGenerating, isRunning } from '../format';
import { checkEvent, readEnvelope } from './parseServerEvent';
import type { UiState } from '../stores/uiStore';

export interface EventDeps {
  queue: () => Pick<QueueState, 'items' | 'outputs' | 'updateItems' | 'addOutputs' | 'refreshOutputs' | 'clearGenerating' | 'syncItems'>;
  ui: () => Pick<
    UiState,
    | 'canvasItemId'
    | 'selectedOutputFilename'
    | 'setCanvasItem'
    | 'setAppReady'
    | 'addConsoleLine'
    | 'setVramAlert'
    | 'onModelDownloadProgress'
    | 'onModelDownloadComplete'
    | 'onModelDownloadFailed'
  >;
  toast: (message: string, type: ToastType) => void;
  /** The character library's receiver, once that subsystem has registered one. */
  updateCharacterRef: (characterId: string, ref: CharacterReference) => void;
  /**
   * Collects the data of "item_updated" messages, to check and apply several at once (see
   * createItemBatcher); without it each item is checked and applied as it comes.
   */
  enqueueItem?: (data: unknown) => void;
  /**
   * Folds an "output_ready" into the same batch: its record when it carries one, else null
   * (the outputs are read again once for the batch).
   */
  enqueueOutputsChanged?: (record: OutputRecord | null) => void;
}

/** What the "output_ready" messages of a run bring: the records they carry, and whether one came without. */
export interface OutputsChange {
  arrived: readonly OutputRecord[];
  reread: boolean;
}

const NO_OUTPUTS: OutputsChange = { arrived: [], reread: false };

/** Canvas statuses that leave the canvas free for a new job. */
const CANVAS_FREE: ReadonlySet<QueueStatus> = new Set(['complete', 'failed', 'pending']);
/** Statuses that keep the item on the canvas when the canvas already shows it. */
const canvasFollows = (status: QueueStatus) => isGenerating(status) || isDone(status);

const ignore = () => undefined;

/**
 * Applies "item_updated" items in arrival order with the rules of one event each (store
 * update, canvas rule, outcome), but writes the stores once for the whole run: a busy
 * server sends hundreds of updates a second. `outputs` are the "output_ready" messages of
 * the same run. A finished job whose files are listed (the server announces each file just
 * before the job's last status) needs no list: the whole list is read, at most once for the
 * run, only for a job or an announcement that leaves the page without its record.
 */
export function applyItemUpdates(updates: readonly QueueItem[], deps: EventDeps, outputs: OutputsChange = NO_OUTPUTS): void {
  if (updates.length === 0 && outputs.arrived.length === 0 && !outputs.reread) return;
  let reread = outputs.reread;
  const ui = deps.ui();
  const listed = deps.queue().items;
  // The newest status of each id seen so far in this run; the list itself is folded once, by the store.
  const seen = new Map<string, QueueStatus>();
  const statusOf = (id: string) => seen.get(id) ?? listed.find((existing) => existing.id === id)?.status;
  let canvasItemId = ui.canvasItemId;
  let selectedOutputFilename = ui.selectedOutputFilename;
  let canvasChanged = false;
  const outcomes: (() => void)[] = [];

  for (const item of updates) {
    seen.set(item.id, item.status);
    const status = item.status;
    const canvasStatus = canvasItemId ? statusOf(canvasItemId) : undefined;
    const canvasBusy = canvasStatus !== undefined && !CANVAS_FREE.has(canvasStatus);
    if ((isRunning(status) && !canvasBusy && !selectedOutputFilename) || (canvasItemId === item.id && canvasFollows(status))) {
      canvasItemId = item.id;
      selectedOutputFilename = null;
      canvasChanged = true;
    }
    if (isDone(status)) {
      if (!reread && !resultListed(item, outputs.arrived, deps)) reread = true;
      outcomes.push(() => deps.toast(`${jobLabel(item, 'completion')} generation complete`, 'success'));
    } else if (status === 'failed') {
      const text = item.error || 'Generation failed';
      outcomes.push(() =>
        /vram guard/i.test(text) ? deps.ui().setVramAlert(text) : deps.toast(friendlyJobError(text, 'Generation'), 'error'),
      );
    }
  }

  deps.queue().updateItems(updates);
  if (canvasChanged && canvasItemId !== null) ui.setCanvasItem(canvasItemId);
  deps.queue().addOutputs(outputs.arrived);
  if (reread) deps.queue().refreshOutputs().catch(ignore);
  for (const outcome of outcomes) outcome();
}

/** Whether every file a finished job names is listed, or among the records just announced. */
function resultListed(item: QueueItem, arrived: readonly OutputRecord[], deps: EventDeps): boolean {
  const names = resultOutputNames(item);
  if (names.length === 0) return false;
  const listed = deps.queue().outputs;
  return names.every((name) => arrived.some((r) => r.filename === name) || listsOutput(listed, name));
}

/**
 * At most this often the stores take a run of item updates (4 a second, the rate at which
 * the server lets a job's preview pictures through): each run redraws the progress on show
 * and restarts its bars' transitions, which costs the page more than the updates themselves.
 */
export const ITEM_FLUSH_INTERVAL_MS = 250;
/**
 * A run's own time (from its start until the frame that shows it begins, as the clock on the
 * wall sees it) times this is the least wait before the next: on a core that the page shares
 * with other busy work, a run takes longer and the stream's runs come further apart, so that
 * the page keeps most of the time it gets for the frames.
 */
export const ITEM_FLUSH_REST_FACTOR = 4;
/** However busy the machine, a stream of updates shows at least once a second. */
export const ITEM_FLUSH_MAX_INTERVAL_MS = 1000;

export type FlushScheduler = (flush: () => void, delayMs: number) => () => void;

/**
 * Gathers items and applies them at most every ITEM_FLUSH_INTERVAL_MS: the first update
 * after a quiet spell shows on the next frame, a stream of them four times a second (less
 * often while each run takes long, see ITEM_FLUSH_REST_FACTOR). A job
 * that ends and a new output don't wait for the stream's turn: they show on the next frame.
 * The items come as the messages' data and are checked as the batch is applied: hundreds a
 * second are checked in one pass, not one by one between the stream's messages.
 */
export function createItemBatcher(
  deps: EventDeps,
  schedule: FlushScheduler = frameOrTimer,
  now: () => number = () => performance.now(),
  nextFrame: (callback: () => void) => void = onNextFrame,
): {
  enqueue: (data: unknown) => void;
  enqueueOutputsChanged: (record: OutputRecord | null) => void;
  flush: () => void;
  dispose: () => void;
} {
  let pending: unknown[] = [];
  let arrived: OutputRecord[] = [];
  let reread = false;
  let cancel: (() => void) | null = null;
  let dueNextFrame = false;
  let lastFlush = -Infinity;
  /** The wait after the last run before the next, when it is not urgent. */
  let rest = ITEM_FLUSH_INTERVAL_MS;
  const flush = () => {
    cancel?.();
    cancel = null;
    dueNextFrame = false;
    const started = now();
    lastFlush = started;
    const batch = checkedItems(pending);
    const outputs = { arrived, reread };
    pending = [];
    arrived = [];
    reread = false;
    applyItemUpdates(batch, deps, outputs);
    nextFrame(() => {
      const took = now() - started;
      rest = Math.min(ITEM_FLUSH_MAX_INTERVAL_MS, Math.max(ITEM_FLUSH_INTERVAL_MS, ITEM_FLUSH_REST_FACTOR * took));
    });
  };
  const wake = (urgent: boolean) => {
    if (urgent && cancel && !dueNextFrame) {
      cancel();
      cancel = null;
    }
    if (cancel) return;
    const delay = urgent ? 0 : Math.max(0, rest - (now() - lastFlush));
    dueNextFrame = delay === 0;
    cancel = schedule(flush, delay);
  };
  return {
    enqueue(data) {
      pending.push(data);
      wake(endsJob(data));
    },
    enqueueOutputsChanged(record) {
      if (record) arrived.push(record);
      else reread = true;
      wake(true);
    },
    flush,
    dispose() {
      cancel?.();
      cancel = null;
      dueNextFrame = false;
      pending = [];
      arrived = [];
      reread = false;
    },
  };
}

/** The items among the messages' data, in order; the others are dropped. */
function checkedItems(batch: readonly unknown[]): QueueItem[] {
  const items: QueueItem[] = [];
  for (const data of batch) {
    const item = readQueueItem(data);
    if (item) items.push(item);
  }
  return items;
}

/** Whether unchecked item data says its job ended; a malformed one brings the next flush forward at most. */
function endsJob(data: unknown): boolean {
  if (!isRecord(data) || typeof data.status !== 'string') return false;
  return isDone(data.status) || data.status === 'failed' || data.status === 'cancelled';
}

/** The start of the next frame; where there are no frames (a hidden window keeps the last wait), none. */
function onNextFrame(callback: () => void): void {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(callback);
}

function frameOrTimer(flush: () => void, delayMs: number): () => void {
  // Frames stop in a hidden window, so a timer backs the frame request up.
  const frame = delayMs === 0 && typeof requestAnimationFrame === 'function' ? requestAnimationFrame(flush) : null;
  const timer = setTimeout(flush, delayMs === 0 ? ITEM_FLUSH_INTERVAL_MS : delayMs);
  return () => {
    if (frame !== null) cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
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
    case 'output_ready': {
      const record = isOutputRecord(event.data) ? event.data : null;
      if (deps.enqueueOutputsChanged) deps.enqueueOutputsChanged(record);
      else applyItemUpdates([], deps, record ? { arrived: [record], reread: false } : { arrived: [], reread: true });
      return;
    }
    case 'model_download_progress':
      deps.ui().onModelDownloadProgress(event.data.key, event.data.percent);
      return;
    case 'model_download_complete':
      deps.ui().onModelDownloadComplete(event.data.key);
      deps.toast(`Downloaded: ${event.data.name}`, 'success');
      return;
    case 'model_download_failed':
      deps.ui().onModelDownloadFailed(event.data.key);
      deps.toast(`Download failed: ${event.data.name}`, 'error');
      return;
    case 'item_updated':
      applyItemUpdates([event.data], deps);
      return;
    default:
      return;
  }
}

/** Handles one message's data text; a malformed message is dropped quietly. */
export function handleServerMessage(text: string, deps: EventDeps): void {
  const envelope = readEnvelope(text);
  if (!envelope) return;
  try {
    if (envelope.type === 'item_updated' && deps.enqueueItem) {
      deps.enqueueItem(envelope.data);
      return;
    }
    const event = checkEvent(envelope);
    if (event) dispatch(event, deps);
  } catch (error) {
    // One bad message must not stop the stream; the console keeps a trace of it.
    console.error('[Events]', error);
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
