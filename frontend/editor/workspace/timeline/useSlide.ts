// Marks that follow the playhead on every step of a scrub or of playback. A new inline
// transform each step makes the browser restyle the mark, sort the whole page into layers again
// and draw the whole window anew. Instead the mark's transform is a paused animation across
// every place it can take, and a step sets only the animation's time: the compositor places it,
// and the page's thread neither restyles, paints nor re-layers for it.
import { useLayoutEffect, type RefObject } from 'react';
import type { EditorState } from '../../store/editorState';
import { useEditorStore } from '../../store/editorStore';

/** translateX or translateY in pixels, or scaleX as a fraction from 0 to 1. */
export type SlideAxis = 'translateX' | 'translateY' | 'scaleX';

// Far beyond any screen: a place further out stands at the range's end, out of sight.
const REACH_PX = 1e6;
const RANGES: Record<SlideAxis, { low: number; high: number; css: (v: number) => string }> = {
  translateX: { low: -REACH_PX, high: REACH_PX, css: (v) => `translateX(${v}px)` },
  translateY: { low: -REACH_PX, high: REACH_PX, css: (v) => `translateY(${v}px)` },
  scaleX: { low: 0, high: 1, css: (v) => `scaleX(${v})` },
};
// A millisecond of the animation per pixel: its time, kept to the microsecond, places the mark
// to a thousandth of a pixel.
const SPAN_MS = 2 * REACH_PX;

interface Slide {
  to(value: number): void;
  stop(): void;
}

function slideOf(element: HTMLElement, axis: SlideAxis): Slide {
  const { low, high, css } = RANGES[axis];
  // Without animations (a test page), the transform is written as it stands.
  if (typeof element.animate !== 'function')
    return {
      to: (value) => void (element.style.transform = css(value)),
      stop: () => undefined,
    };
  const animation = element.animate([{ transform: css(low) }, { transform: css(high) }], {
    duration: SPAN_MS,
    easing: 'linear',
    fill: 'both',
  });
  animation.pause();
  return {
    to: (value) => {
      const share = (Math.min(high, Math.max(low, value)) - low) / (high - low);
      animation.currentTime = share * SPAN_MS;
    },
    stop: () => animation.cancel(),
  };
}

/**
 * Hands `apply` what `pick` reads from the editor's state, now and whenever it reads otherwise,
 * outside React's drawing; returns the end of the following.
 */
function followEditor<T>(pick: (s: EditorState) => T, apply: (value: T) => void): () => void {
  let last = pick(useEditorStore.getState());
  apply(last);
  return useEditorStore.subscribe((s) => {
    const value = pick(s);
    if (Object.is(value, last)) return;
    last = value;
    apply(value);
  });
}

/** Keeps the element at `place` of the editor's state, without drawing its component again. */
export function useSlide(ref: RefObject<HTMLElement | null>, axis: SlideAxis, place: (s: EditorState) => number) {
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const slide = slideOf(element, axis);
    const stop = followEditor(place, slide.to);
    return () => {
      stop();
      slide.stop();
    };
  }, [ref, axis, place]);
}
