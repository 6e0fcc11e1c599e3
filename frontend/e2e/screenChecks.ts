// What the reach pass looks at on a screen as it stands: controls cut off by their container,
// lying under or over another control, texts cut without a word, and what the keyboard cannot reach.
import type { Page } from 'playwright-core';

/**
 * Controls cut off by a container that clips them, or whose centre belongs to something else
 * (elementFromPoint), and texts wider than their box with no ellipsis, described. A container
 * that scrolls shows part of its list on purpose: what it hides is looked at once scrolled in.
 */
export function layoutProblems(page: Page, within = 'body'): Promise<string[]> {
  return page.evaluate((rootSelector) => {
    const root = document.querySelector(rootSelector);
    if (!root) return [`nothing matches ${rootSelector}`];
    const problems: string[] = [];
    const name = (el: Element) =>
      `${el.tagName.toLowerCase()} "${(el.textContent ?? '').trim().slice(0, 30) || el.getAttribute('aria-label') || el.getAttribute('title') || ''}"`;
    // A closed disclosure's content has a box but is not drawn: checkVisibility knows.
    const shown = (el: Element) => {
      const box = el.getBoundingClientRect();
      return (
        box.width > 0 && box.height > 0 && el.checkVisibility({ opacityProperty: true, visibilityProperty: true }) && !el.closest('[inert]')
      );
    };
    const scrolls = (value: string) => value === 'auto' || value === 'scroll';
    const clips = (value: string) => value === 'hidden' || value === 'clip';
    // The toasts come and go over everything; the reach pass looks at them on their own.
    const outside = (el: Element) => el.closest('[data-testid="toasts"], [role="tooltip"]') !== null;

    const controls = [
      ...root.querySelectorAll('button, input:not([type="hidden"]), select, textarea, summary, a[href], [role="button"], [role="tab"]'),
    ].filter((el) => shown(el) && !outside(el));
    const stays = (el: Element | null) => {
      for (let up = el; up; up = up.parentElement) if (getComputedStyle(up).position === 'sticky') return true;
      return false;
    };
    /** Each control in full view: its box, and whether a panel's foot that stays put holds it. */
    const whole: { el: Element; box: DOMRect; stays: boolean }[] = [];
    for (const control of controls) {
      const box = control.getBoundingClientRect();
      let inView = new DOMRect(0, 0, innerWidth, innerHeight);
      let cut: Element | null = null;
      for (let up = control.parentElement; up; up = up.parentElement) {
        const style = getComputedStyle(up);
        if (style.position === 'fixed') break;
        const { overflowX, overflowY } = style;
        if (!clips(overflowX) && !clips(overflowY) && !scrolls(overflowX) && !scrolls(overflowY)) continue;
        const edge = up.getBoundingClientRect();
        if (scrolls(overflowX) || scrolls(overflowY)) {
          inView = new DOMRect(
            Math.max(inView.left, edge.left),
            Math.max(inView.top, edge.top),
            Math.min(inView.right, edge.right) - Math.max(inView.left, edge.left),
            Math.min(inView.bottom, edge.bottom) - Math.max(inView.top, edge.top),
          );
          continue;
        }
        // What a list above it scrolled out of view is the list's; the rest must lie inside.
        const part = {
          left: Math.max(box.left, inView.left),
          right: Math.min(box.right, inView.right),
          top: Math.max(box.top, inView.top),
          bottom: Math.min(box.bottom, inView.bottom),
        };
        const over =
          (clips(overflowX) && (part.left < edge.left - 1 || part.right > edge.right + 1)) ||
          (clips(overflowY) && (part.top < edge.top - 1 || part.bottom > edge.bottom + 1));
        if (over && !cut) cut = up;
      }
      const x = box.left + box.width / 2;
      const y = box.top + box.height / 2;
      // Scrolled out of its list (or out of the window): nothing to say until it is scrolled in.
      if (x < inView.left || x > inView.right || y < inView.top || y > inView.bottom) continue;
      if (cut)
        problems.push(`${name(control)} is cut off by ${cut.tagName.toLowerCase()}.${cut.className || cut.getAttribute('data-testid')}`);
      if (box.left >= inView.left - 1 && box.right <= inView.right + 1 && box.top >= inView.top - 1 && box.bottom <= inView.bottom + 1)
        whole.push({ el: control, box, stays: stays(control) });
      const top = document.elementFromPoint(x, y);
      // A panel's foot that stays put while the list scrolls under it hides what the list scrolls to.
      if (top && top !== control && !control.contains(top) && !outside(top) && !top.contains(control) && !stays(top))
        problems.push(`${name(control)} lies under ${name(top)}`);
    }

    // Two controls in full view drawn over each other, however little: one of them is hidden in
    // part. One half scrolled out of its list, or under a foot that stays put, is the list's.
    whole.forEach(({ el: a, box: p, stays: fa }, i) =>
      whole.slice(i + 1).forEach(({ el: b, box: q, stays: fb }) => {
        if (a.contains(b) || b.contains(a) || fa !== fb) return;
        const across = Math.min(p.right, q.right) - Math.max(p.left, q.left);
        const down = Math.min(p.bottom, q.bottom) - Math.max(p.top, q.top);
        if (across > 1 && down > 1) problems.push(`${name(a)} and ${name(b)} overlap`);
      }),
    );

    for (const el of root.querySelectorAll('*')) {
      if (!shown(el) || outside(el) || el.matches('input, textarea, select')) continue;
      const ownText = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent!.trim() !== '');
      if (!ownText) continue;
      const style = getComputedStyle(el);
      const wider = clips(style.overflowX) && el.scrollWidth > el.clientWidth + 1 && style.textOverflow !== 'ellipsis';
      const taller = clips(style.overflowY) && el.scrollHeight > el.clientHeight + 1 && style.webkitLineClamp === 'none';
      if (wider || taller) problems.push(`the text of ${name(el)} is cut`);
    }
    return problems;
  }, within);
}

/** A value shows whole: no wider or taller than its box, ellipsis or not. */
export function cutValues(page: Page, selector: string): Promise<string[]> {
  return page.evaluate(
    (sel) =>
      [...document.querySelectorAll(sel)]
        .filter((el) => el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1)
        .map((el) => `"${el.textContent}" is cut (${el.clientWidth} px for ${el.scrollWidth})`),
    selector,
  );
}

/**
 * Tabs through the whole page until the focus comes round again and lists what it never
 * reached: every visible enabled control, and every region the pointer can press (its cursor
 * says so) that neither is nor holds one.
 */
export async function tabWalk(page: Page, maxPresses = 800): Promise<string[]> {
  await page.evaluate(() => {
    const seen = new Map<Element, number>();
    const order: Element[] = [];
    // A control drawn afresh since the focus passed it (a strip's scroll arrow) is a new node in
    // the same place: the same text under the same chain of elements, taken while it is in the page.
    const place = (el: Element): string => {
      const steps: string[] = [];
      for (let up: Element | null = el; up && up !== document.body; up = up.parentElement)
        steps.push(`${up.tagName}.${up.getAttribute('class')}`);
      return `${el.textContent} ${el.getAttribute('aria-label')} in ${steps.join('<')}`;
    };
    const places = new Set<string>();
    const record = (e: FocusEvent) => {
      const el = e.target as Element;
      if (!seen.has(el)) order.push(el);
      seen.set(el, (seen.get(el) ?? 0) + 1);
      places.add(place(el));
    };
    document.addEventListener('focusin', record, true);
    (document.activeElement as HTMLElement | null)?.blur();
    Object.assign(window, { __tabWalk: { seen, order, places, place, stop: () => document.removeEventListener('focusin', record, true) } });
  });
  type Walk = { seen: Map<Element, number>; order: Element[] };
  // Two rounds: a control that shows once the focus passed (a strip's scroll arrow) comes in the second.
  for (let pressed = 0; pressed < maxPresses; pressed += 10) {
    for (let i = 0; i < 10; i++) await page.keyboard.press('Tab');
    const rounds = await page.evaluate(() => {
      const { seen, order } = (window as unknown as { __tabWalk: Walk }).__tabWalk;
      return order.length > 0 ? (seen.get(order[0]) ?? 0) : 0;
    });
    if (rounds > 2) break;
  }
  return page.evaluate(() => {
    const walk = (window as unknown as { __tabWalk: Walk & { places: Set<string>; place(el: Element): string; stop(): void } }).__tabWalk;
    walk.stop();
    (document.activeElement as HTMLElement | null)?.blur();
    const shown = (el: Element) => {
      const box = el.getBoundingClientRect();
      return (
        box.width > 0 && box.height > 0 && el.checkVisibility({ opacityProperty: true, visibilityProperty: true }) && !el.closest('[inert]')
      );
    };
    const name = (el: Element) =>
      `${el.tagName.toLowerCase()} "${(el.textContent ?? '').trim().slice(0, 30) || el.getAttribute('aria-label') || el.getAttribute('title') || ''}"`;
    const CONTROLS = 'button, input:not([type="hidden"]), select, textarea, summary, a[href], [role="button"], [role="tab"], [tabindex]';
    const focusable = (el: Element) =>
      el.matches(CONTROLS) &&
      !(el as HTMLButtonElement).disabled &&
      (el as HTMLElement).tabIndex >= 0 &&
      el.getAttribute('tabindex') !== '-1';
    const reached = (el: Element) =>
      walk.seen.has(el) || walk.places.has(walk.place(el)) || [...walk.seen.keys()].some((f) => el.contains(f));
    const missed: string[] = [];
    for (const el of document.querySelectorAll(CONTROLS)) {
      if (shown(el) && !(el as HTMLButtonElement).disabled && el.getAttribute('tabindex') !== '-1' && !reached(el))
        missed.push(`${name(el)} takes no focus`);
    }
    // A region the pointer presses: the outermost element that shows the hand cursor.
    for (const el of document.querySelectorAll('body *')) {
      if (!shown(el) || getComputedStyle(el).cursor !== 'pointer') continue;
      const parent = el.parentElement;
      if (parent && getComputedStyle(parent).cursor === 'pointer') continue;
      if (el.closest('label') || focusable(el) || el.closest(CONTROLS)) continue;
      const holds = [...el.querySelectorAll(CONTROLS)].some((c) => shown(c) && focusable(c));
      if (!holds) missed.push(`${name(el)} reacts to the pointer alone`);
    }
    return missed;
  });
}
