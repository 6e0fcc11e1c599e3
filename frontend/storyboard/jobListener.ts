// The storyboard's own event-stream connection, open while shot stages show: it writes the
// progress and results of the open project's shot jobs into the store. Messages missed
// while it was closed or cut off are made good from the queue when it (re)connects.
import { API_BASE } from '../shell/api/config';
import { startReconnectingStream, type EventSourceLike, type ReconnectingStream } from '../shell/events/reconnectingStream';
import { useQueueStore } from '../shell/stores';
import { parseShotJobMessage, type ShotJobItem } from './model/jobMessages';
import { useStoryboardStore } from './storyboardStore';

export interface ListenerDeps {
  open: (url: string) => EventSourceLike;
  apply: (item: ShotJobItem) => void;
  rebuild: () => void;
  /** Brings the queue store up to date after a loss. */
  syncQueue: () => Promise<void>;
}

const liveDeps = (): ListenerDeps => ({
  open: (url) => new EventSource(url),
  apply: (item) => useStoryboardStore.getState()._applyShotJob(item),
  rebuild: () => useStoryboardStore.getState()._rebuildShotMarks(),
  syncQueue: () => useQueueStore.getState().syncItems(),
});

let slot: ReconnectingStream | null = null;

export function connectStoryboardEvents(deps: ListenerDeps = liveDeps()): void {
  if (slot) return;
  slot = startReconnectingStream({
    url: `${API_BASE}/events`,
    open: deps.open,
    onMessage: (data) => {
      const item = parseShotJobMessage(data);
      if (item) deps.apply(item);
    },
    onLost: () => undefined,
    onRecovered: () => {
      void deps
        .syncQueue()
        .catch(() => undefined)
        .then(deps.rebuild);
    },
  });
  deps.rebuild();
}

export function disconnectStoryboardEvents(): void {
  slot?.stop();
  slot = null;
}
