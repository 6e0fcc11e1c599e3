import { useEffect, useState } from 'react';

/** How long a dialog takes to open: its box grows and fades in over this time. */
export const DIALOG_OPENING_MS = 300;

/**
 * How many bands the backdrop blurs in, one more each frame. The desktop window's engine
 * blurs every blurred layer afresh on each frame that changes anything, so there each band
 * would add its cost to every later band's frame: it blurs the backdrop as one layer, once.
 */
export function blurBands(): number {
  const host = (window as { webkit?: { messageHandlers?: Record<string, unknown> } }).webkit;
  return host?.messageHandlers?.ostrelo !== undefined ? 1 : 8;
}

/**
 * How many bands of an open dialog's backdrop blur what lies under them. Blurring the
 * whole window costs more than a frame where the page is drawn without a graphics card,
 * and a blurred layer that fades is blurred again on every frame of the fade; so the
 * dialog opens on the plain overlay colour, and once the opening has run the blur comes
 * in a band a frame, each frame blurring a part of the window only.
 */
export function useBackdropBlur(open: boolean, count: number): number {
  const [bands, setBands] = useState(0);
  useEffect(() => {
    if (!open) return;
    let frame = 0;
    const step = (n: number) => {
      setBands(n);
      if (n < count) frame = requestAnimationFrame(() => step(n + 1));
    };
    const timer = setTimeout(() => step(1), DIALOG_OPENING_MS);
    return () => {
      clearTimeout(timer);
      cancelAnimationFrame(frame);
      setBands(0);
    };
  }, [open, count]);
  return open ? bands : 0;
}
