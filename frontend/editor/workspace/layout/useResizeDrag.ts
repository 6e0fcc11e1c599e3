import { useCallback, type PointerEvent as ReactPointerEvent } from 'react';
import { resizedSize, type ResizeEdge } from './resize';

/** A press on a strip follows the pointer window-wide until release. */
export function useResizeDrag(edge: ResizeEdge, size: () => number, apply: (size: number) => void) {
  return useCallback(
    (event: ReactPointerEvent) => {
      if (event.button !== 0) return;
      event.preventDefault();
      const start = size();
      const { clientX, clientY } = event;
      const move = (e: PointerEvent) => apply(resizedSize(edge, start, e.clientX - clientX, e.clientY - clientY));
      const up = () => {
        window.removeEventListener('pointermove', move);
        window.removeEventListener('pointerup', up);
      };
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', up);
    },
    [edge, size, apply],
  );
}
