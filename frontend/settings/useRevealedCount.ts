import { useEffect, useRef, useState } from 'react';

/**
 * How many of `total` items to draw: one step at first, a step more each time the sentinel
 * comes near the view, so a library of thousands of styles opens as fast as one of dozens.
 */
// Without an observer (tests, old engines) everything is drawn at once.
const canObserve = typeof IntersectionObserver !== 'undefined';

export function useRevealedCount(total: number, step: number) {
  const [count, setCount] = useState(step);
  const sentinel = useRef<HTMLDivElement | null>(null);
  const shown = canObserve ? Math.min(count, total) : total;
  const more = shown < total;

  useEffect(() => {
    const node = sentinel.current;
    if (!more || !node) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setCount((current) => current + step);
      },
      { rootMargin: '1200px 0px' },
    );
    observer.observe(node);
    return () => observer.disconnect();
  }, [more, total, step, count]);

  return { count: shown, sentinel: more ? sentinel : null };
}
