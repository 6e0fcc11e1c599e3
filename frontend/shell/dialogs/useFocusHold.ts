import { useCallback, useEffect, useRef, type RefCallback } from 'react';
import { focusStops, nextStop } from './focusStops';

type Hold = { box: () => HTMLElement | null };

// Open dialogs that hold the focus, the latest last: only the one on top keeps Tab.
const holds: Hold[] = [];

function onKeyDown(event: KeyboardEvent) {
  if (event.key !== 'Tab' || event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return;
  const box = holds[holds.length - 1]?.box();
  if (!box) return;
  event.preventDefault();
  const next = nextStop(box, document.activeElement, event.shiftKey);
  (next ?? box).focus();
}

function enter(box: HTMLElement) {
  if (box.contains(document.activeElement)) return; // the dialog put it somewhere itself
  const first = box.querySelector<HTMLElement>('[data-autofocus]') ?? focusStops(box)[0];
  if (first) first.focus();
  else {
    if (!box.hasAttribute('tabindex')) box.tabIndex = -1;
    box.focus();
  }
}

/**
 * Holds the keyboard in a dialog while `open`: the focus moves into it when it opens (its
 * `data-autofocus` control, else its first one), Tab and Shift+Tab go round its controls
 * only, and when it closes the focus goes back to what had it before. Returns the ref for
 * the dialog's box.
 */
export function useFocusHold<T extends HTMLElement>(open = true): RefCallback<T> {
  const box = useRef<T | null>(null);
  const ref = useCallback((el: T | null) => {
    box.current = el;
  }, []);
  useEffect(() => {
    if (!open) return;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const hold: Hold = { box: () => box.current };
    holds.push(hold);
    if (holds.length === 1) document.addEventListener('keydown', onKeyDown, true);
    // The box may come a frame after `open` (a dialog that mounts its content late).
    let frame = 0;
    if (box.current) enter(box.current);
    else frame = requestAnimationFrame(() => box.current && enter(box.current));
    return () => {
      cancelAnimationFrame(frame);
      const wasOnTop = holds[holds.length - 1] === hold;
      holds.splice(holds.indexOf(hold), 1);
      if (holds.length === 0) document.removeEventListener('keydown', onKeyDown, true);
      // Back to the opener, unless the user has since put the focus elsewhere on purpose.
      const now = document.activeElement;
      const left = !now || now === document.body || !now.isConnected || !!box.current?.contains(now);
      if (wasOnTop && left && opener?.isConnected) opener.focus();
    };
  }, [open]);
  return ref;
}
