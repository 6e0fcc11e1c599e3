import { useEffect, type RefObject } from 'react';
import { useEscapeKey } from '../dialogs/useEscapeKey';

/**
 * While open: a mouse press outside both the drop-down and its button, or Escape anywhere,
 * closes it. Escape goes to the newest open layer only (see useEscapeKey).
 */
export function useDropdownDismiss(open: boolean, close: () => void, ...inside: RefObject<HTMLElement | null>[]): void {
  useEscapeKey(close, open);
  useEffect(() => {
    if (!open) return;
    const onPointer = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (inside.some((ref) => ref.current?.contains(target))) return;
      close();
    };
    document.addEventListener('mousedown', onPointer);
    return () => document.removeEventListener('mousedown', onPointer);
    // The refs are stable objects; listing them would re-subscribe on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, close]);
}
