import { useMemo } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useQueueStore } from '../stores/queueStore';
import { isRunning } from '../format';

/** The modes of the queue items that are running right now. */
export function useBusyModes(): ReadonlySet<string> {
  const modes = useQueueStore(useShallow((state) => state.items.filter((item) => isRunning(item.status)).map((item) => item.mode)));
  return useMemo(() => new Set(modes), [modes]);
}
