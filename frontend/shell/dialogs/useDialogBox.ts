import { useCallback, useRef, type RefCallback } from 'react';
import { useToastsBeside } from '../feedback';
import { useBackdropBlur } from './useBackdropBlur';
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

/**
 * The box of a dialog drawn over the page: `useDialogBox`'s ref, which also hands the box to
 * `useBackdropBlur` (the blur waits for its opening), and whether what lies under it is blurred yet.
 */
export function useBlurredDialogBox<T extends HTMLElement>(open: boolean): [RefCallback<T>, boolean] {
  const box = useRef<T | null>(null);
  const dialogBox = useDialogBox<T>(open);
  const ref = useCallback(
    (el: T | null) => {
      box.current = el;
      dialogBox(el);
    },
    [dialogBox],
  );
  return [ref, useBackdropBlur(open, box)];
}
