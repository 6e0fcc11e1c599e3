import { create } from 'zustand';
import * as client from '../api/client';
import { readQueueItem } from '../api/guards';
import type { AspectRatio, ImageModel, OutputRecord, QueueItem, StyleCatalogue, StyleEntry } from '../api/types';
import { isRunning } from '../format';
import { withNewOutputs } from '../outputsList';
import { sameShownItem } from './itemChanges';
import { SETTING_DEFAULTS, useSettingsStore } from './settingsStore';
import { registerStoreReset } from './storeReset';

export interface QueueState {
  items: QueueItem[];
  outputs: OutputRecord[];
  styles: StyleEntry[];
  styleCategories: string[];
  aspectRatios: AspectRatio[];
  imageModels: ImageModel[];
  initialized: boolean;

  init(): Promise<void>;
  syncItems(): Promise<void>;
  refreshStyles(model?: string): Promise<void>;
  refreshOutputs(): Promise<void>;
  /** New outputs as their announcements carry them, in arrival order: each goes first (newest). */
  addOutputs(records: readonly OutputRecord[]): void;
  updateItem(item: QueueItem): void;
  /** updateItem for each item in order, as one store update. */
  updateItems(items: readonly QueueItem[]): void;
  /** Takes a POST answer as it came: anything but a new queue item adds nothing. */
  addItem(answer: unknown): void;
  removeItem(id: string): void;
  clearGenerating(): void;
}

export type QueueClient = Pick<typeof client, 'fetchStyles' | 'fetchAspectRatios' | 'fetchQueue' | 'fetchOutputs' | 'fetchImageModels'>;

export interface QueueStoreDeps {
  api: QueueClient;
  imageModel: () => string;
  /** Replaces a stored image model that the server does not list. */
  setImageModel?: (key: string) => void;
}

const DEFAULT_IMAGE_MODEL = SETTING_DEFAULTS.imageModel;

/**
 * The model to use instead of `current` when the server's list does not hold it: the
 * default when listed, else the first listed. Null when `current` is listed, or the list
 * is empty (nothing known yet).
 */
export function fallbackImageModel(current: string, models: readonly ImageModel[]): string | null {
  if (models.length === 0 || models.some((model) => model.key === current)) return null;
  return models.some((model) => model.key === DEFAULT_IMAGE_MODEL) ? DEFAULT_IMAGE_MODEL : models[0].key;
}

/**
 * Only the newest request of a list may write it: an older answer arriving late
 * would otherwise put stale data over fresh. `forget` turns away every answer still due.
 */
function latestOnly() {
  let issued = 0;
  const guard = async <T>(request: Promise<T>, apply: (value: T) => void) => {
    const ticket = ++issued;
    const value = await request;
    if (ticket === issued) apply(value);
  };
  return Object.assign(guard, { forget: () => void ++issued });
}

/**
 * The list with each update applied in order: an item replaces the one with its id in
 * place, a new id is appended. One pass over the list, however many updates. An item whose
 * updates change nothing the page shows stays the same object, and when none changes the
 * list itself is kept, so no view redraws for them.
 */
export function foldItems(items: readonly QueueItem[], updates: readonly QueueItem[]): QueueItem[] {
  const latest = new Map<string, QueueItem>();
  const listed = new Map(items.map((item) => [item.id, item]));
  for (const update of updates) {
    const previous = latest.get(update.id) ?? listed.get(update.id);
    latest.set(update.id, previous ? withLastPreview(previous, update) : update);
  }
  let changed = false;
  const next = items.map((item) => {
    const update = latest.get(item.id);
    if (!update || sameShownItem(item, update)) return item;
    changed = true;
    return update;
  });
  for (const [id, update] of latest) {
    if (listed.has(id)) continue;
    next.push(update);
    changed = true;
  }
  return changed ? next : (items as QueueItem[]);
}

/**
 * The server sends a running job's preview only when a new one is due (a few a second) and
 * drops a finished job's; the page keeps the last one it showed.
 */
function withLastPreview(previous: QueueItem, update: QueueItem): QueueItem {
  const kept = previous.progress?.preview_b64;
  if (!kept || update.progress?.preview_b64) return update;
  return { ...update, progress: { ...update.progress, preview_b64: kept } };
}

/** Announced outputs kept for a list request that started before they came. */
const ARRIVALS_KEPT = 100;

/**
 * One request in flight and at most one queued behind it: calls made while a request
 * runs share the queued one, which starts once the running one has answered, so a burst
 * of refreshes costs two requests at most and the last answer is never older than the call.
 * `forget` drops both, and the answers still due are not applied.
 */
export function oneInFlight<T>(request: () => Promise<T>, apply: (value: T) => void) {
  let current: Promise<void> | null = null;
  let queued: Promise<void> | null = null;
  let epoch = 0;
  const start = (): Promise<void> => {
    const started = epoch;
    const run: Promise<void> = request()
      .then((value) => {
        if (started === epoch) apply(value);
      })
      .finally(() => {
        if (current === run) current = null;
      });
    current = run;
    return run;
  };
  const call = (): Promise<void> => {
    if (!current) return start();
    const started = epoch;
    queued ??= current
      .catch(() => undefined)
      .then(() => {
        queued = null;
        return started === epoch ? start() : undefined;
      });
    return queued;
  };
  return Object.assign(call, {
    forget() {
      epoch++;
      current = null;
      queued = null;
    },
  });
}

export function createQueueStore({ api, imageModel, setImageModel = () => undefined }: QueueStoreDeps) {
  const itemsGuard = latestOnly();
  const stylesGuard = latestOnly();
  let refreshOutputs: ReturnType<typeof oneInFlight<{ outputs: OutputRecord[]; since: number }>>;
  // Outputs announced by the event stream, numbered: a list asked for before one came may lack it.
  let arrivals: { seq: number; record: OutputRecord }[] = [];
  let arrived = 0;

  const store = create<QueueState>()((set, get) => {
    // The one write path of the queue list.
    const writeItems = (items: QueueItem[]) => set({ items });
    refreshOutputs = oneInFlight(
      () => {
        const since = arrived;
        return api.fetchOutputs().then((outputs) => ({ outputs, since }));
      },
      ({ outputs, since }) =>
        set({
          outputs: withNewOutputs(
            outputs,
            arrivals.filter((a) => a.seq > since).map((a) => a.record),
          ),
        }),
    );
    return {
      items: [],
      outputs: [],
      styles: [],
      styleCategories: [],
      aspectRatios: [],
      imageModels: [],
      initialized: false,

      async init() {
        if (get().initialized) return;
        const applyStyles = ({ styles, categories }: StyleCatalogue) => set({ styles, styleCategories: categories });
        const storedModel = () => imageModel() || DEFAULT_IMAGE_MODEL;
        // Each list lands on its own: one refused request must not cost the others.
        const models = api.fetchImageModels().then((imageModels) => {
          set({ imageModels });
          const fallback = fallbackImageModel(storedModel(), imageModels);
          if (fallback) setImageModel(fallback);
          return fallback;
        });
        const styles = stylesGuard(api.fetchStyles(storedModel()), applyStyles).catch(async (error: unknown) => {
          // The server refuses the styles of a model it does not know; once the models list
          // says so, the fallback model's styles stand in.
          const fallback = await models.catch(() => null);
          if (!fallback) throw error;
          await stylesGuard(api.fetchStyles(fallback), applyStyles);
        });
        const results = await Promise.allSettled([
          styles,
          api.fetchAspectRatios().then((aspectRatios) => set({ aspectRatios })),
          itemsGuard(api.fetchQueue(), writeItems),
          refreshOutputs(),
          models,
        ]);
        const failure = results.find((result): result is PromiseRejectedResult => result.status === 'rejected');
        if (failure) throw failure.reason;
        set({ initialized: true });
      },
      syncItems: () => itemsGuard(api.fetchQueue(), writeItems),
      refreshOutputs,
      refreshStyles: (model) =>
        stylesGuard(api.fetchStyles(model), ({ styles, categories }) => set({ styles, styleCategories: categories })),
      addOutputs(records) {
        if (records.length === 0) return;
        for (const record of records) arrivals.push({ seq: ++arrived, record });
        if (arrivals.length > ARRIVALS_KEPT) arrivals = arrivals.slice(-ARRIVALS_KEPT);
        set({ outputs: withNewOutputs(get().outputs, records) });
      },
      updateItem(item) {
        get().updateItems([item]);
      },
      updateItems(updates) {
        const items = get().items;
        const next = foldItems(items, updates);
        if (next !== items) writeItems(next);
      },
      addItem(answer) {
        // A queue answer that is no job (or one already listed) adds nothing.
        const item = readQueueItem(answer);
        if (!item || get().items.some((existing) => existing.id === item.id)) return;
        writeItems([...get().items, item]);
      },
      removeItem(id) {
        writeItems(get().items.filter((item) => item.id !== id));
      },
      clearGenerating() {
        writeItems(
          get().items.map((item) => (isRunning(item.status) ? { ...item, status: 'failed', error: 'Server disconnected' } : item)),
        );
      },
    };
  });
  /** Turns away every answer still due, so none lands after a reset. */
  const forgetRequests = () => {
    itemsGuard.forget();
    stylesGuard.forget();
    refreshOutputs.forget();
    arrivals = [];
  };
  return Object.assign(store, { forgetRequests });
}

export const useQueueStore = createQueueStore({
  api: client,
  imageModel: () => useSettingsStore.getState().imageModel,
  setImageModel: (key) => useSettingsStore.getState().setImageModel(key),
});
registerStoreReset(useQueueStore, useQueueStore.forgetRequests);
