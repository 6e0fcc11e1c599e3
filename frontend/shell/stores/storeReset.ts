// Every module-level store registers the state it starts with, so that tests can put all of
// them back between cases (test/setup.ts) instead of each test file undoing its own writes.
import type { StoreApi } from 'zustand';

const resets = new Set<() => void>();

export function registerStoreReset<S extends StoreApi<object>>(store: S): S {
  const initial = store.getState();
  resets.add(() => store.setState(initial, true));
  return store;
}

export function resetAllStores(): void {
  for (const reset of resets) reset();
}
