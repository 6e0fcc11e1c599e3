// A drag that follows the pointer over the whole document until the button is released.
import { useCallback } from 'react';

export function useDocumentDrag() {
  return useCallback((start: MouseEvent | React.MouseEvent, onMove: (dx: number, dy: number) => void) => {
    const x0 = start.clientX;
    const y0 = start.clientY;
    const move = (e: MouseEvent) => onMove(e.clientX - x0, e.clientY - y0);
    const up = () => {
      document.removeEventListener('mousemove', move);
      document.removeEventListener('mouseup', up);
    };
    document.addEventListener('mousemove', move);
    document.addEventListener('mouseup', up);
  }, []);
}
