// A view whose lower left holds controls (the editor's timeline) offers a quieter corner for
// the toast column: the area it marks, such as the editor's viewer. Without one the column
// keeps to the canvas's lower left.
import { useEffect, type RefObject } from 'react';
import { create } from 'zustand';
import { registerStoreReset } from '../stores/storeReset';

export interface CornerBox {
  left: number;
  bottom: number;
  width: number;
  height: number;
}

export const useToastCorner = registerStoreReset(create<{ box: CornerBox | null }>()(() => ({ box: null })));

const INSET = 16;

/** Where the column stands inside the marked area: its lower left, within its height. */
export function columnPlacement(box: CornerBox, viewportHeight: number) {
  return {
    left: box.left + INSET,
    bottom: viewportHeight - box.bottom + INSET,
    maxWidth: Math.max(0, box.width - 2 * INSET),
    maxHeight: Math.max(0, Math.min(viewportHeight * 0.35, box.height - 2 * INSET)),
  };
}

/** Marks the element as the toast column's corner while it is mounted. */
export function useToastCornerIn(ref: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => {
      const r = el.getBoundingClientRect();
      useToastCorner.setState({ box: { left: r.left, bottom: r.bottom, width: r.width, height: r.height } });
    };
    measure();
    const resize = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    resize?.observe(el);
    window.addEventListener('resize', measure);
    return () => {
      resize?.disconnect();
      window.removeEventListener('resize', measure);
      useToastCorner.setState({ box: null });
    };
  }, [ref]);
}
