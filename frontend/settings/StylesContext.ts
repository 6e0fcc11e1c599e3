import { createContext, useContext } from 'react';
import { useStore } from 'zustand';
import type { StylesState, StylesStore } from './stylesStore';

export const StylesContext = createContext<StylesStore | null>(null);

/** A slice of the mounted Styles view's state. */
export function useStyles<T>(select: (state: StylesState) => T): T {
  const store = useContext(StylesContext);
  if (!store) throw new Error('useStyles outside the Styles view');
  return useStore(store, select);
}
