import { useRef } from 'react';
import { useShallow } from 'zustand/react/shallow';
import type { QueueItem } from '../../shell/api/types';
import { sameBesideProgress, useQueueStore } from '../../shell/stores';
import { progressInputs, type ProgressInputs } from '../model/progress';

const findItem = (items: readonly QueueItem[], id: string | null) => (id === null ? undefined : items.find((item) => item.id === id));

/**
 * The queue item `id` as the canvas's frame shows it: the same object for as long as only
 * its progress moves, so a running job's steps redraw its bar and preview alone (see
 * useFollowedProgress, useFollowedPreview), not the view around them.
 */
export function useFollowedItem(id: string | null): QueueItem | undefined {
  const shown = useRef<QueueItem | undefined>(undefined);
  return useQueueStore((s) => {
    const item = findItem(s.items, id);
    const last = shown.current;
    if (item && last && last.id === item.id && sameBesideProgress(last, item)) return last;
    shown.current = item;
    return item;
  });
}

/** What the progress bar of item `id` shows, or null when it shows none; a new object only when one of its parts moved. */
export function useFollowedProgress(id: string): ProgressInputs | null {
  return useQueueStore(
    useShallow((s) => {
      const item = findItem(s.items, id);
      return item ? progressInputs(item) : null;
    }),
  );
}

/** The latest live preview of item `id` (base64 JPEG), if it has one. */
export const useFollowedPreview = (id: string): string | undefined =>
  useQueueStore((s) => findItem(s.items, id)?.progress?.preview_b64 ?? undefined);
