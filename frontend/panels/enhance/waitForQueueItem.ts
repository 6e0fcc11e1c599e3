// Waits for one job of the queue store to end. The store is looked at once at the start, so
// a job that ended before the wait began is seen too, and then at every change.
import type { StoreApi } from 'zustand';
import type { QueueState } from '../../shell/stores';
import { jobOutcome } from './model/jobWatch';

export type QueueItems = Pick<StoreApi<Pick<QueueState, 'items'>>, 'getState' | 'subscribe'>;

export function waitForQueueItem(queue: QueueItems, id: string): Promise<string | null> {
  return new Promise((resolve) => {
    let seen = false;
    let stop: (() => void) | null = null;
    let ended = false;
    const look = () => {
      if (ended) return;
      const outcome = jobOutcome(queue.getState().items, id, seen);
      if (!outcome.ended) {
        seen = outcome.seen;
        return;
      }
      ended = true;
      stop?.();
      resolve(outcome.result);
    };
    stop = queue.subscribe((state, prev) => {
      if (state.items !== prev.items) look();
    });
    look();
  });
}
