// How one awaited job stands in the queue list, decided afresh at each look.
import type { QueueItem } from '../../../shell/api/types';
import { isDone } from '../../../shell/format';
import { lastSegment } from '../../../shell/media';

export type JobOutcome = { ended: false; seen: boolean } | { ended: true; result: string | null };

/** The text the page puts on running jobs while the event stream reconnects. */
export const DISCONNECTED = 'Server disconnected';

export function jobOutcome(items: readonly QueueItem[], id: string, seenBefore: boolean): JobOutcome {
  const item = items.find((i) => i.id === id);
  if (!item) return seenBefore ? { ended: true, result: null } : { ended: false, seen: false };
  if (isDone(item.status)) return { ended: true, result: lastSegment(item.video_url) || null };
  // Marked failed by the page itself during a reconnect: the queue sync tells what became of it.
  if (item.status === 'failed' && item.error === DISCONNECTED) return { ended: false, seen: true };
  if (item.status === 'failed' || item.status === 'cancelled') return { ended: true, result: null };
  return { ended: false, seen: true };
}
