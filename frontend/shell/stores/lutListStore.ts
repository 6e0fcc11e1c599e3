// The look-up tables the server offers, asked for once per page and shared by Retouch and
// the editor. A failed request keeps nothing, so the next use asks again.
import { create } from 'zustand';
import { fetchLutList } from '../api/client';
import type { LutEntry } from '../api/types';
import { registerStoreReset } from './storeReset';

export interface LutListState {
  /** Null until the first answer. */
  luts: LutEntry[] | null;
  /** The list, fetched on the first call; calls while it runs share the request. */
  load(): Promise<LutEntry[]>;
}

export function createLutListStore(fetchList: () => Promise<LutEntry[]> = fetchLutList) {
  let pending: Promise<LutEntry[]> | null = null;
  const store = create<LutListState>()((set, get) => ({
    luts: null,
    load() {
      const known = get().luts;
      if (known) return Promise.resolve(known);
      pending ??= fetchList()
        .then((luts) => {
          set({ luts });
          return luts;
        })
        .finally(() => (pending = null));
      return pending;
    },
  }));
  return { store, forget: () => (pending = null) };
}

const shared = createLutListStore();
export const useLutListStore = registerStoreReset(shared.store, shared.forget);
