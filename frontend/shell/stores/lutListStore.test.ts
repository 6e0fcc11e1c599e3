import { describe, expect, it, vi } from 'vitest';
import { createLutListStore } from './lutListStore';

const LIST = [{ key: 'warm', label: 'Warm' }];

describe('the shared table list', () => {
  it('asks the server once, also for calls made while the first runs', async () => {
    const fetchList = vi.fn(() => Promise.resolve(LIST));
    const { store } = createLutListStore(fetchList);
    const [a, b] = await Promise.all([store.getState().load(), store.getState().load()]);
    expect(await store.getState().load()).toEqual(LIST);
    expect([a, b]).toEqual([LIST, LIST]);
    expect(fetchList).toHaveBeenCalledTimes(1);
    expect(store.getState().luts).toEqual(LIST);
  });

  it('asks again after a failed request', async () => {
    const fetchList = vi.fn().mockRejectedValueOnce(new Error('down')).mockResolvedValueOnce(LIST);
    const { store } = createLutListStore(fetchList);
    await expect(store.getState().load()).rejects.toThrow('down');
    expect(store.getState().luts).toBeNull();
    expect(await store.getState().load()).toEqual(LIST);
  });
});
