import { useEffect } from 'react';
import type { ReusePayload } from '../shell/api/types';
import { useUiStore } from '../shell/stores';

/**
 * Hands `take` every reuse payload set while the panel is mounted, and one already waiting
 * at mount (after the first render, so the panel's own state is in place). `take` should be
 * stable; it clears the payload once it has used it.
 */
export function useReusePayload(take: (payload: ReusePayload | null) => void): void {
  useEffect(() => {
    const pending = useUiStore.getState().reusePayload;
    if (pending) queueMicrotask(() => take(pending));
    return useUiStore.subscribe((state, prev) => {
      if (state.reusePayload !== prev.reusePayload) take(state.reusePayload);
    });
  }, [take]);
}
