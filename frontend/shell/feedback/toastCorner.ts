// A view whose lower left holds controls (the editor's timeline) offers a quieter corner for
// the toast column: the area it marks, such as the editor's viewer. Without one the column
// keeps to the canvas's lower left. A view that is one scrolling grid of cards has no quiet
// corner: it keeps a lane at its foot clear for the column instead. An open dialog sends the
// column beside itself. The latest marked corner is the one in use.
import { useEffect, useState, type RefObject } from 'react';
import { create } from 'zustand';
import { registerStoreReset } from '../stores/storeReset';

export interface CornerBox {
  left: number;
  bottom: number;
  width: number;
  height: number;
}

interface MarkedCorner {
  /** Who marked it. */
  owner: object;
  box: CornerBox;
}

interface ToastCornerState {
  /** Oldest first; the last one is in use. */
  corners: MarkedCorner[];
  /** The column's height as drawn: 0 while no toast shows. */
  column: number;
}

export const useToastCorner = registerStoreReset(create<ToastCornerState>()(() => ({ corners: [], column: 0 })));

/** The corner in use, or null for the canvas's lower left. */
export const cornerInUse = (s: ToastCornerState): CornerBox | null => s.corners[s.corners.length - 1]?.box ?? null;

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

const boxOf = (el: HTMLElement): CornerBox => {
  const r = el.getBoundingClientRect();
  return { left: r.left, bottom: r.bottom, width: r.width, height: r.height };
};

/** The wider of the window's strips left and right of the element, full height. */
export function besideBox(el: HTMLElement): CornerBox {
  // The dialog may still be scaling in: its centre and its own width don't change with that.
  const r = el.getBoundingClientRect();
  const centre = (r.left + r.right) / 2;
  const left = Math.max(0, centre - el.offsetWidth / 2);
  const right = Math.min(innerWidth, centre + el.offsetWidth / 2);
  return left >= innerWidth - right
    ? { left: 0, bottom: innerHeight, width: left, height: innerHeight }
    : { left: right, bottom: innerHeight, width: innerWidth - right, height: innerHeight };
}

function watchCorner(el: HTMLElement, owner: object, measureBox: (el: HTMLElement) => CornerBox): () => void {
  const measure = () =>
    useToastCorner.setState((s) => {
      const corner = { owner, box: measureBox(el) };
      const at = s.corners.findIndex((c) => c.owner === owner);
      return { corners: at < 0 ? [...s.corners, corner] : s.corners.map((c, i) => (i === at ? corner : c)) };
    });
  measure();
  const resize = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
  resize?.observe(el);
  window.addEventListener('resize', measure);
  return () => {
    resize?.disconnect();
    window.removeEventListener('resize', measure);
    useToastCorner.setState((s) => ({ corners: s.corners.filter((c) => c.owner !== owner) }));
  };
}

/** Marks the element as the toast column's corner while it is mounted. */
export function useToastCornerIn(ref: RefObject<HTMLElement | null>): void {
  useEffect(() => (ref.current ? watchCorner(ref.current, {}, boxOf) : undefined), [ref]);
}

/** A ref for an open dialog's box: while it is mounted the column stands beside it, clear of its controls. */
export function useToastsBeside(): (box: HTMLElement | null) => void {
  const [box, setBox] = useState<HTMLElement | null>(null);
  useEffect(() => (box ? watchCorner(box, {}, besideBox) : undefined), [box]);
  return setBox;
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
 * foot while toasts stand there: the column with its insets. The frame may come and go (a
 * detail shown instead of the list it holds).
 */
export function useToastLane(): readonly [(frame: HTMLElement | null) => void, number] {
  const [frame, setFrame] = useState<HTMLElement | null>(null);
  const [owner] = useState(() => ({}));
  useEffect(() => (frame ? watchCorner(frame, owner, boxOf) : undefined), [frame, owner]);
  const lane = useToastCorner((s) =>
    s.corners[s.corners.length - 1]?.owner === owner && s.column > 0 ? Math.ceil(s.column) + 2 * INSET : 0,
  );
  return [setFrame, lane];
}
