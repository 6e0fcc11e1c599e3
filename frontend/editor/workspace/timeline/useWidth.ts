import { useLayoutEffect, useState, type RefObject } from 'react';

/** The element's content size, followed as it resizes; the window's until it is first measured. */
export function useSize(ref: RefObject<HTMLElement | null>): { width: number; height: number } {
  const [size, setSize] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(([entry]) => setSize({ width: entry.contentRect.width, height: entry.contentRect.height }));
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return size;
}

/** The element's width, followed as it resizes. */
export const useWidth = (ref: RefObject<HTMLElement | null>): number => useSize(ref).width;
