// A pass over every mode at 1280×720: the primary action is in view, every visible control
// takes the keyboard's focus, and toasts cover neither each other nor a control.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { waitUntil } from '../test/deadlines';
import { openStudio, saveScreenshot, submitImageJob } from './harness';
import { studioLifecycle } from './studioLifecycle';

const PRIMARY = '[data-testid="right-panel-content"] button:has-text("✦")';

const studio = studioLifecycle({ pelmar: { warmupSeconds: 0.5 }, viewport: { width: 1280, height: 720 } });

/** Rail label, and whether the mode's panel has a primary action at its foot. */
const MODES = [
  ['Imagine', true],
  ['Animate', true],
  ['Retexture', true],
  ['Retouch', false],
  ['Sound', true],
  ['Enhance', false],
  ['Storyboard', false],
  ['Styles', false],
  ['Characters', false],
  ['Gallery', false],
] as const;

interface Reach {
  /** The primary action's top and bottom, or null when the mode has none. */
  primary: { top: number; bottom: number } | null;
  viewport: number;
  /** Visible controls the keyboard cannot reach, described for the failure message. */
  unreachable: string[];
}

function measure(page: Page): Promise<Reach> {
  return page.evaluate(() => {
    const shown = (el: Element) => {
      const box = el.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) return false;
      const style = getComputedStyle(el);
      return style.visibility !== 'hidden' && style.display !== 'none' && !el.closest('[hidden], [inert]');
    };
    const describe = (el: Element) =>
      `${el.tagName.toLowerCase()} "${(el.textContent ?? '').trim().slice(0, 30) || el.getAttribute('aria-label')}"`;
    const controls = [...document.querySelectorAll('button, input, select, textarea, summary, [role="button"], [role="tab"]')];
    const unreachable = controls
      .filter((el) => shown(el) && !(el as HTMLButtonElement).disabled && (el as HTMLElement).tabIndex < 0)
      .map(describe);
    // A label around a hidden file chooser looks like a button but is no stop for Tab.
    for (const label of document.querySelectorAll('label')) {
      const input = label.querySelector('input[type="file"]');
      if (input && shown(label) && !label.querySelector('button')) unreachable.push(describe(label));
    }
    const star = [...document.querySelectorAll('[data-testid="right-panel-content"] button')].find(
      (b) => shown(b) && b.textContent?.includes('✦'),
    );
    const box = star?.getBoundingClientRect();
    return { primary: box ? { top: box.top, bottom: box.bottom } : null, viewport: innerHeight, unreachable };
  });
}

describe('every mode at 1280×720', () => {
  it('keeps the primary action in view and every control within the keyboard', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    const problems: string[] = [];
    for (const [label, hasPrimary] of MODES) {
      await page.getByRole('button', { name: label, exact: true }).first().click();
      await page.locator('header h1').waitFor();
      // Each mode's screen loads as its own chunk; its lists then arrive from the server.
      if (hasPrimary) await page.locator(PRIMARY).first().waitFor();
      await page.waitForLoadState('networkidle');
      const reach = await measure(page);
      if (hasPrimary) {
        if (!reach.primary) problems.push(`${label}: no primary action`);
        else if (reach.primary.bottom > reach.viewport || reach.primary.top < 0)
          problems.push(
            `${label}: the primary action is out of view (${Math.round(reach.primary.top)}–${Math.round(reach.primary.bottom)})`,
          );
      }
      for (const control of reach.unreachable) problems.push(`${label}: ${control} is not reachable by Tab`);
      await saveScreenshot(page, `reach-${label.toLowerCase()}`);
    }
    expect(problems).toEqual([]);
  });

  it('stacks toasts in a column that covers no control', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    await page.getByRole('button', { name: 'Imagine', exact: true }).first().click();
    const prompt = page.getByRole('textbox', { name: 'Prompt' }).first();
    const generate = page.locator(PRIMARY);
    // Each submit empties the prompt, so every one is typed anew.
    for (let i = 0; i < 4; i++) {
      await prompt.click();
      await page.keyboard.type(`a lighthouse at dusk ${i}`);
      await expect.poll(() => generate.isEnabled(), { message: 'Generate is enabled again' }).toBe(true);
      await generate.click();
    }
    await expect
      .poll(() => page.getByTestId('toasts').getByRole('status').count(), { message: 'at least two submit toasts are shown' })
      .toBeGreaterThanOrEqual(2);
    const overlaps = await toastOverlaps(page);
    await saveScreenshot(page, 'reach-toasts');
    expect(overlaps).toEqual([]);
  });

  it('keeps lasting toasts in a bounded column over no control, in every mode and the editor', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    const toasts = page.getByTestId('toasts').getByRole('status');
    const problems: string[] = [];
    for (const [name, open] of SCREENS) {
      await open(page);
      await page.waitForLoadState('networkidle');
      // Failed jobs: their toasts stay until dismissed, so the column fills in every mode.
      for (let i = 0; i < FAILURES; i++) await submitImageJob(page, `[[fail:check ${i} in ${name}]]`);
      await waitUntil(`${FAILURES} failure toasts in ${name}`, async () => (await toasts.count()) >= FAILURES || undefined);
      await waitUntil(`the toasts in ${name} to settle`, async () => (await page.evaluate(toastsAtRest)) || undefined);
      for (const problem of await toastOverlaps(page)) problems.push(`${name}: ${problem}`);
      await saveScreenshot(page, `reach-toasts-${name.toLowerCase().replace(/\W+/g, '-')}`);
      // The column shows the newest few; the older ones are clipped at its top, so no pointer reaches them.
      // All at once: a dismissed toast leaves the list, so locators by position would move.
      await page.evaluate(() =>
        document
          .querySelectorAll('[data-testid="toasts"] [role="status"]')
          .forEach((t) => t.dispatchEvent(new MouseEvent('click', { bubbles: true }))),
      );
      await waitUntil(`the toasts in ${name} to go`, async () => (await toasts.count()) === 0 || undefined);
    }
    expect(problems).toEqual([]);
  });
});

const FAILURES = 4;

/** Every mode by its rail entry, then the editor's project list and its workspace. */
const SCREENS: readonly [string, (page: Page) => Promise<void>][] = [
  ...MODES.map(([label]): [string, (page: Page) => Promise<void>] => [
    label,
    async (page) => {
      await page.getByRole('button', { name: label, exact: true }).first().click();
      await page.locator('header h1').waitFor();
    },
  ]),
  [
    'Editor projects',
    async (page) => {
      await page.getByTestId('open-editor').click();
      await page.getByRole('button', { name: '+ New Project' }).waitFor();
    },
  ],
  [
    'Editor workspace',
    async (page) => {
      await page.getByRole('button', { name: '+ New Project' }).click();
      await page.getByTestId('editor-workspace').waitFor();
    },
  ],
];

/** The toasts have come in: none moving or fading any more. */
function toastsAtRest(): boolean {
  return [...document.querySelectorAll('[data-testid="toasts"] [role="status"]')].every((t) => {
    const style = getComputedStyle(t);
    return style.opacity === '1' && (style.transform === 'none' || style.transform === 'matrix(1, 0, 0, 1, 0, 0)');
  });
}

/** Toasts that meet each other or a control outside the column, a column over its bound, described. */
function toastOverlaps(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const column = document.querySelector('[data-testid="toasts"]')!.getBoundingClientRect();
    const toasts = [...document.querySelectorAll('[data-testid="toasts"] [role="status"]')];
    // What shows of each toast: the column clips the older ones at its top.
    const boxes = toasts
      .map((t) => t.getBoundingClientRect())
      .map(
        (b) => new DOMRect(b.left, Math.max(b.top, column.top), b.width, Math.min(b.bottom, column.bottom) - Math.max(b.top, column.top)),
      )
      .filter((b) => b.height > 0);
    const meet = (a: DOMRect, b: DOMRect) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const found: string[] = [];
    if (column.height > innerHeight * 0.35 + 1) found.push(`the column is ${Math.round(column.height)} px tall`);
    for (const box of boxes)
      if (box.top < 0 || box.bottom > innerHeight || box.left < 0 || box.right > innerWidth) found.push('a toast is out of view');
    boxes.forEach((a, i) => boxes.slice(i + 1).forEach((b) => meet(a, b) && found.push('two toasts overlap')));
    // A card in a list that scrolls (the styles catalogue, the gallery) can be scrolled out from
    // under the column; every other control must stay clear of it.
    const scrolls = (el: Element) => {
      for (let up = el.parentElement; up; up = up.parentElement) {
        const { overflowY } = getComputedStyle(up);
        if ((overflowY === 'auto' || overflowY === 'scroll') && up.scrollHeight > up.clientHeight + 1) return true;
      }
      return false;
    };
    const controls = [...document.querySelectorAll('button, input, select, textarea, [contenteditable="true"], [role="tab"]')].filter(
      (el) => !el.closest('[data-testid="toasts"]') && el.getBoundingClientRect().width > 0 && !scrolls(el),
    );
    for (const control of controls) {
      const box = control.getBoundingClientRect();
      if (boxes.some((t) => meet(t, box)))
        found.push(
          `a toast covers ${control.tagName.toLowerCase()} "${control.textContent?.trim().slice(0, 30) || control.getAttribute('aria-label')}" at ${Math.round(box.left)},${Math.round(box.top)} ${Math.round(box.width)}x${Math.round(box.height)}`,
        );
    }
    return found;
  });
}
