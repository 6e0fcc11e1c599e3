import { useCallback, type RefCallback } from 'react';
import { useToastsBeside } from '../feedback';
import { useFocusHold } from './useFocusHold';

/**
 * The ref for an open dialog's box: it holds the keyboard while `open` (useFocusHold) and
 * the toasts stand beside it rather than under it.
 */
export function useDialogBox<T extends HTMLElement>(open = true): RefCallback<T> {
  const besideToasts = useToastsBeside();
  const holdFocus = useFocusHold<T>(open);
  return useCallback(
    (el: T | null) => {
      holdFocus(el);
      besideToasts(el);
    },
    [holdFocus, besideToasts],
  );
}
