// Every module-level store registers the state it starts with, so that tests can put all of
// them back between cases (test/setup.ts) instead of each test file undoing its own writes.
import type { StoreApi } from 'zustand';

const resets = new Set<() => void>();

/** `forget` drops what the store keeps outside its state, such as requests still due. */
export function registerStoreReset<S extends StoreApi<object>>(store: S, forget: () => void = () => undefined): S {
  const initial = store.getState();
  resets.add(() => {
    forget();
    store.setState(initial, true);
  });
  return store;
}

export function resetAllStores(): void {
  for (const reset of resets) reset();
}
