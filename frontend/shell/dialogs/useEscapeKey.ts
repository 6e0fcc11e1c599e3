import { useEffect, useRef } from 'react';

type Layer = { current: () => void };

// Open layers (pickers, menus, drop-downs, side panels) in the order they opened. One press
// of Escape closes the newest one only and is marked handled, so the studio's global
// shortcuts (which skip handled presses) do not also collapse the panel underneath.
const layers: Layer[] = [];

function onKeyDown(event: KeyboardEvent) {
  if (event.key !== 'Escape' || event.defaultPrevented) return;
  // An open modal dialog (the settings) keeps its own Escape.
  if (document.querySelector('[role="dialog"][aria-modal="true"]')) return;
  const top = layers[layers.length - 1];
  if (!top) return;
  event.preventDefault();
  top.current();
}

/** Escape anywhere on the page closes this layer while `active`, before anything below it. */
export function useEscapeKey(onEscape: () => void, active = true): void {
  const layer = useRef<Layer>({ current: onEscape });
  useEffect(() => {
    layer.current.current = onEscape;
  });
  useEffect(() => {
    if (!active) return;
    const entry = layer.current;
    layers.push(entry);
    // Caught on the way down, before the handlers of the page below.
    if (layers.length === 1) window.addEventListener('keydown', onKeyDown, true);
    return () => {
      layers.splice(layers.indexOf(entry), 1);
      if (layers.length === 0) window.removeEventListener('keydown', onKeyDown, true);
    };
  }, [active]);
}
