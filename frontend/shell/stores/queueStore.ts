import { create } from 'zustand';
import * as client from '../api/client';
import { isQueueItem } from '../api/guards';
import type { AspectRatio, ImageModel, OutputRecord, QueueItem, StyleCatalogue, StyleEntry } from '../api/types';
import { isRunning } from '../format';
import { SETTING_DEFAULTS, useSettingsStore } from './settingsStore';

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
  updateItem(item: QueueItem): void;
  /** updateItem for each item in order, as one store update. */
  updateItems(items: readonly QueueItem[]): void;
  addItem(item: QueueItem): void;
  removeItem(id: string): void;
  clearGenerating(): void;
}

export type QueueClient = Pick<
  typeof client,
  'fetchStyles' | 'fetchAspectRatios' | 'fetchQueue' | 'fetchOutputs' | 'fetchImageModels'
>;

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
 * would otherwise put stale data over fresh.
 */
function latestOnly() {
  let issued = 0;
  return async <T>(request: Promise<T>, apply: (value: T) => void) => {
    const ticket = ++issued;
    const value = await request;
    if (ticket === issued) apply(value);
  };
}

/** The list with the item replaced in place, or appended when its id is new. */
export function withItem(items: readonly QueueItem[], item: QueueItem): QueueItem[] {
  const index = items.findIndex((existing) => existing.id === item.id);
  return index < 0 ? [...items, item] : items.map((existing, i) => (i === index ? item : existing));
}

export function createQueueStore({ api, imageModel, setImageModel = () => undefined }: QueueStoreDeps) {
  const itemsGuard = latestOnly();
  const outputsGuard = latestOnly();
  const stylesGuard = latestOnly();

  return create<QueueState>()((set, get) => ({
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
        itemsGuard(api.fetchQueue(), (items) => set({ items })),
        outputsGuard(api.fetchOutputs(), (outputs) => set({ outputs })),
        models,
      ]);
      const failure = results.find((result): result is PromiseRejectedResult => result.status === 'rejected');
      if (failure) throw failure.reason;
      set({ initialized: true });
    },
    syncItems: () => itemsGuard(api.fetchQueue(), (items) => set({ items })),
    refreshOutputs: () => outputsGuard(api.fetchOutputs(), (outputs) => set({ outputs })),
    refreshStyles: (model) =>
      stylesGuard(api.fetchStyles(model), ({ styles, categories }) => set({ styles, styleCategories: categories })),
    updateItem(item) {
      set({ items: withItem(get().items, item) });
    },
    updateItems(updates) {
      if (updates.length) set({ items: updates.reduce(withItem, get().items) });
    },
    addItem(item) {
      // A queue answer that is no job (or one already listed) adds nothing.
      if (!isQueueItem(item) || get().items.some((existing) => existing.id === item.id)) return;
      set({ items: [...get().items, item] });
    },
    removeItem(id) {
      set({ items: get().items.filter((item) => item.id !== id) });
    },
    clearGenerating() {
      set({
        items: get().items.map((item) =>
          isRunning(item.status) ? { ...item, status: 'failed', error: 'Server disconnected' } : item,
        ),
      });
    },
  }));
}

export const useQueueStore = createQueueStore({
  api: client,
  imageModel: () => useSettingsStore.getState().imageModel,
  setImageModel: (key) => useSettingsStore.getState().setImageModel(key),
});
