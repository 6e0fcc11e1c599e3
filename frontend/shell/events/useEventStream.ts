import { useEffect } from 'react';
import { API_BASE } from '../api/config';
import { showToast } from '../feedback/toast';
import { useQueueStore } from '../stores/queueStore';
import { useUiStore } from '../stores/uiStore';
import { updateCharacterRef } from './characterRefs';
import { createItemBatcher, handleServerMessage, onStreamLost, onStreamRecovered, type EventDeps } from './handleServerEvent';
import { openPacedStream } from './pacedEventStream';
import { startReconnectingStream, type EventSourceLike } from './reconnectingStream';

const liveDeps: EventDeps = {
  queue: () => useQueueStore.getState(),
  ui: () => useUiStore.getState(),
  toast: showToast,
  updateCharacterRef,
};

export interface EventStreamOptions {
  open?: (url: string) => EventSourceLike;
  deps?: EventDeps;
}

/** Keeps the page in step with the server for as long as the component is mounted. */
export function useEventStream({ open, deps = liveDeps }: EventStreamOptions = {}): void {
  useEffect(() => {
    const batcher = createItemBatcher(deps);
    const streamDeps: EventDeps = {
      ...deps,
      enqueueItem: batcher.enqueue,
      enqueueOutputsChanged: batcher.enqueueOutputsChanged,
    };
    const stream = startReconnectingStream({
      url: `${API_BASE}/events`,
      open: open ?? ((url) => openPacedStream(url)),
      onMessage: (data) => handleServerMessage(data, streamDeps),
      onLost: () => onStreamLost(deps),
      onRecovered: () => {
        // Updates that arrived before the loss belong before the server's fresh list.
        batcher.flush();
        onStreamRecovered(deps);
      },
    });
    return () => {
      stream.stop();
      batcher.dispose();
    };
  }, [open, deps]);
}
