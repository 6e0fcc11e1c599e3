const CANDIDATES = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  'audio[controls]',
  'video[controls]',
  '[contenteditable]:not([contenteditable="false"])',
  '[tabindex]',
].join(',');

function shown(el: HTMLElement): boolean {
  if (el.getClientRects().length === 0) return false;
  return getComputedStyle(el).visibility !== 'hidden' && !el.closest('[inert]');
}

/**
 * The places Tab stops at inside `box`, in page order: shown, enabled controls, and of a
 * group of radio buttons only its checked one (or its first), as the browser does.
 */
export function focusStops(box: HTMLElement): HTMLElement[] {
  const seenGroups = new Map<string, HTMLInputElement>();
  const stops: HTMLElement[] = [];
  for (const el of box.querySelectorAll<HTMLElement>(CANDIDATES)) {
    if (el.tabIndex < 0 || !shown(el)) continue;
    if (el instanceof HTMLInputElement && el.type === 'radio' && el.name) {
      const key = `${el.form?.id ?? ''}/${el.name}`;
      const kept = seenGroups.get(key);
      if (!kept) {
        seenGroups.set(key, el);
        stops.push(el);
      } else if (el.checked && !kept.checked) {
        stops[stops.indexOf(kept)] = el;
        seenGroups.set(key, el);
      }
      continue;
    }
    stops.push(el);
  }
  return stops;
}

/**
 * Where Tab (or Shift+Tab, `back`) goes from `from` inside `box`, going round at the ends;
 * from outside the box it goes to the first stop (the last one going back). Null when the
 * box has no stop.
 */
export function nextStop(box: HTMLElement, from: Element | null, back: boolean): HTMLElement | null {
  const stops = focusStops(box);
  if (stops.length === 0) return null;
  const last = stops.length - 1;
  if (!from || !box.contains(from) || from === box) return back ? stops[last] : stops[0];
  const at = stops.indexOf(from as HTMLElement);
  if (at >= 0) return stops[back ? (at === 0 ? last : at - 1) : at === last ? 0 : at + 1];
  // Somewhere inside that is no stop of its own (a picture, a text): the nearest in order.
  const following = (el: HTMLElement) => !!(from.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING);
  if (back) return [...stops].reverse().find((el) => !following(el) && !el.contains(from)) ?? stops[last];
  return stops.find((el) => following(el) && !el.contains(from)) ?? stops[0];
}
