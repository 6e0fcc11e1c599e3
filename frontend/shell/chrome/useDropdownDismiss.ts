import { useEffect, type RefObject } from 'react';

/**
 * While open: a mouse press outside both the drop-down and its button, or Escape anywhere,
 * closes it. Escape is caught on the way down and marked handled, so the page-wide Escape
 * does not also act on it.
 */
export function useDropdownDismiss(
  open: boolean,
  close: () => void,
  ...inside: RefObject<HTMLElement | null>[]
): void {
  useEffect(() => {
    if (!open) return;
    const onPointer = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (inside.some((ref) => ref.current?.contains(target))) return;
      close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      close();
    };
    document.addEventListener('mousedown', onPointer);
    window.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('mousedown', onPointer);
      window.removeEventListener('keydown', onKey, true);
    };
    // The refs are stable objects; listing them would re-subscribe on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, close]);
}
