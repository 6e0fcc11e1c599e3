import { describe, expect, it } from 'vitest';
import { create } from 'zustand';
import { useQueueStore } from './queueStore';
import { registerStoreReset, resetAllStores } from './storeReset';

describe('store reset', () => {
  it('puts back the start state, actions a test replaced included, and drops fields it added', () => {
    const store = registerStoreReset(
      create<{ count: number; bump(): void }>()((set, get) => ({ count: 0, bump: () => set({ count: get().count + 1 }) })),
    );
    store.getState().bump();
    store.setState({ bump: () => undefined, extra: true } as never);
    resetAllStores();
    expect(store.getState()).not.toHaveProperty('extra');
    store.getState().bump();
    expect(store.getState().count).toBe(1);
  });

  // The two cases run in order: the second sees what test/setup.ts left after the first.
  it('a test may write the shared stores freely', () => {
    useQueueStore.setState({ items: [{ id: 'left-over', mode: 'image', status: 'pending' }], initialized: true });
  });

  it('the next test starts from the stores as the page starts', () => {
    expect(useQueueStore.getState()).toMatchObject({ items: [], initialized: false });
  });
});
