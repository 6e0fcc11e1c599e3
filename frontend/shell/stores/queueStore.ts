import { create } from 'zustand';
import * as client from '../api/client';
import type { AspectRatio, ImageModel, OutputRecord, QueueItem, StyleEntry } from '../api/types';
import { isRunning } from './statuses';
import { useSettingsStore } from './settingsStore';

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

export function createQueueStore({ api, imageModel }: QueueStoreDeps) {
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
      const [catalogue, aspectRatios, items, outputs, imageModels] = await Promise.all([
        api.fetchStyles(imageModel() || 'z-image'),
        api.fetchAspectRatios(),
        api.fetchQueue(),
        api.fetchOutputs(),
        api.fetchImageModels(),
      ]);
      set({
        styles: catalogue.styles,
        styleCategories: catalogue.categories,
        aspectRatios,
        items,
        outputs,
        imageModels,
        initialized: true,
      });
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
      if (get().items.some((existing) => existing.id === item.id)) return;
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
});
