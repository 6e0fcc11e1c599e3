// What a composer holds but hasn't sent, kept for the page's life so that leaving a mode
// and coming back finds the text and options as they were; nothing goes to local storage.
import { useCallback, useState } from 'react';
import { create } from 'zustand';
import { registerStoreReset } from './storeReset';

interface DraftState {
  drafts: Record<string, unknown>;
}

export const useDraftStore = registerStoreReset(create<DraftState>()(() => ({ drafts: {} })));

type Update<T> = T | ((previous: T) => T);

/** Like `useState`, but the value outlives the component; `key` names composer and field. */
export function useDraft<T>(key: string, initial: T | (() => T)): [T, (update: Update<T>) => void] {
  const [fallback] = useState(initial);
  const stored = useDraftStore((s) => s.drafts[key]) as T | undefined;
  const value = stored !== undefined ? stored : fallback;
  const set = useCallback(
    (update: Update<T>) =>
      useDraftStore.setState((s) => {
        const before = (key in s.drafts ? s.drafts[key] : fallback) as T;
        const next = typeof update === 'function' ? (update as (p: T) => T)(before) : update;
        return { drafts: { ...s.drafts, [key]: next } };
      }),
    [key, fallback],
  );
  return [value, set];
}
