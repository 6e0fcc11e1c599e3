// A view whose lower left holds controls (the editor's timeline) offers a quieter corner for
// the toast column: the area it marks, such as the editor's viewer. Without one the column
// keeps to the canvas's lower left. A view that is one scrolling grid of cards has no quiet
// corner: it keeps a lane at its foot clear for the column instead.
import { useEffect, useState, type RefObject } from 'react';
import { create } from 'zustand';
import { registerStoreReset } from '../stores/storeReset';

export interface CornerBox {
  left: number;
  bottom: number;
  width: number;
  height: number;
}

interface ToastCornerState {
  box: CornerBox | null;
  /** The column's height as drawn: 0 while no toast shows. */
  column: number;
}

export const useToastCorner = registerStoreReset(create<ToastCornerState>()(() => ({ box: null, column: 0 })));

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

function watchCorner(el: HTMLElement): () => void {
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
}

/** Marks the element as the toast column's corner while it is mounted. */
export function useToastCornerIn(ref: RefObject<HTMLElement | null>): void {
  useEffect(() => (ref.current ? watchCorner(ref.current) : undefined), [ref]);
}

/** Keeps the store's column height that of the drawn column (the host's container). */
export function useColumnHeight(ref: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const resize = new ResizeObserver(() => useToastCorner.setState({ column: el.getBoundingClientRect().height }));
    resize.observe(el);
    return () => resize.disconnect();
  }, [ref]);
}

/**
 * A ref for a frame that becomes the column's corner, and the height to keep clear at its
 * foot while toasts show: the column with its insets. The frame may come and go (a detail
 * shown instead of the list it holds).
 */
export function useToastLane(): readonly [(frame: HTMLElement | null) => void, number] {
  const [frame, setFrame] = useState<HTMLElement | null>(null);
  useEffect(() => (frame ? watchCorner(frame) : undefined), [frame]);
  const lane = useToastCorner((s) => (frame !== null && s.column > 0 ? Math.ceil(s.column) + 2 * INSET : 0));
  return [setFrame, lane];
}
