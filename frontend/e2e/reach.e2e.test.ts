// A pass over every mode at 1280×720 and 1024×640: the primary action is in view, every visible
// control takes the keyboard's focus, and toasts cover neither each other nor a control.
import { beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { CONDITION_MS, waitUntil } from '../test/deadlines';
import { seedOutputs, writeCharacterLibrary } from './fixtureFiles';
import { openStudio, saveScreenshot, submitImageJob } from './harness';
import { studioLifecycle } from './studioLifecycle';

const PRIMARY = '[data-testid="right-panel-content"] button:has-text("✦")';

// Lists long enough to fill their views: the gallery's grid, the character library.
const studio = studioLifecycle({
  pelmar: () => {
    const dataDir = mkdtempSync(join(tmpdir(), 'pelmar-reach-e2e-'));
    seedOutputs(
      dataDir,
      Array.from({ length: 40 }, (_, i) => ({ filename: `r${i}.png`, type: 'image', mode: 'image', prompt: `seeded ${i}` })),
    );
    writeCharacterLibrary(
      dataDir,
      Array.from({ length: 12 }, (_, i) => ({ id: `c${i}`, name: `Character ${i}` })),
    );
    return { dataDir, warmupSeconds: 0.5 };
  },
  viewport: { width: 1280, height: 720 },
});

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

const VIEWPORTS = [
  { width: 1280, height: 720 },
  { width: 1024, height: 640 },
];

describe.each(VIEWPORTS)('every mode at $width×$height', (viewport) => {
  beforeEach(() => studio.browser.page.setViewportSize(viewport));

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
      await saveScreenshot(page, `reach-${viewport.width}-${label.toLowerCase()}`);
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
    await waitUntil('the toasts to settle', async () => (await page.evaluate(toastsAtRest)) || undefined);
    const overlaps = await toastOverlaps(page);
    await saveScreenshot(page, `reach-${viewport.width}-toasts`);
    expect(overlaps).toEqual([]);
  });

  it("keeps a finished picture's actions clear of a full column, at every scroll of the canvas", async () => {
    const { page } = studio.browser;
    await openStudio(page);
    await page.getByRole('button', { name: 'Imagine', exact: true }).first().click();
    const toasts = page.getByTestId('toasts').getByRole('status');
    for (let i = 0; i < FAILURES; i++) await submitImageJob(page, `[[fail:check ${i} before the picture]]`);
    await waitUntil(`${FAILURES} failure toasts`, async () => (await toasts.count()) >= FAILURES || undefined);
    // The canvas follows the new job to its picture, under the lasting failures.
    await page.getByRole('textbox', { name: 'Prompt' }).first().click();
    await page.keyboard.type('a lighthouse at dusk');
    await page.locator(PRIMARY).click();
    await page.getByTestId('output-canvas').getByRole('toolbar', { name: 'Output actions' }).waitFor();
    // The column holds five: the job's own toasts push out the oldest failure while they show.
    await waitUntil(
      'only the lasting failures, at rest',
      async () =>
        ((await toasts.count()) > 0 &&
          (await page.evaluate(() =>
            [...document.querySelectorAll('[data-testid="toasts"] [role="status"]')].every((t) => t.getAttribute('data-type') === 'error'),
          )) &&
          (await page.evaluate(toastsAtRest))) ||
        undefined,
    );
    const overlaps = await toastOverlaps(page);
    await saveScreenshot(page, `reach-${viewport.width}-toasts-picture`);
    await dismissToasts(page, 'the toasts to go');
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
      await saveScreenshot(page, `reach-${viewport.width}-toasts-${name.toLowerCase().replace(/\W+/g, '-')}`);
      // The column shows the newest few; the older ones are clipped at its top, so no pointer reaches them.
      await dismissToasts(page, `the toasts in ${name} to go`);
    }
    expect(problems).toEqual([]);
  });
});

const FAILURES = 4;

/** Closes every toast and waits until none shows. */
async function dismissToasts(page: Page, what: string) {
  // All at once: a dismissed toast leaves the list, so locators by position would move.
  await page.evaluate(() =>
    document
      .querySelectorAll('[data-testid="toasts"] [role="status"]')
      .forEach((t) => t.dispatchEvent(new MouseEvent('click', { bubbles: true }))),
  );
  await waitUntil(what, async () => (await page.getByTestId('toasts').getByRole('status').count()) === 0 || undefined);
}

/** The whole style catalogue in the view, page after page. */
async function loadWholeCatalogue(page: Page) {
  const catalogue = page.getByTestId('catalogue');
  await catalogue.locator('article').first().waitFor();
  const more = catalogue.getByRole('button', { name: 'Load More' });
  // Load More is clicked whenever it is offered and not busy, until it is gone after the last
  // page; a click that a search started on the view's opening superseded is simply repeated.
  await waitUntil(
    'the whole catalogue in the view',
    async () => {
      if (!(await more.isVisible())) return true;
      if (await more.isEnabled()) await more.click({ timeout: 5_000 }).catch(() => undefined);
      return undefined;
    },
    2 * CONDITION_MS,
    250,
  );
}

/**
 * Every mode by its rail entry (Styles with its whole catalogue), an output's detail in the
 * gallery, the gallery picker, the settings dialog, a storyboard's synopses, then the editor's project
 * list and its workspace.
 */
const SCREENS: readonly [string, (page: Page) => Promise<void>][] = [
  ...MODES.map(([label]): [string, (page: Page) => Promise<void>] => [
    label,
    async (page) => {
      await page.getByRole('button', { name: label, exact: true }).first().click();
      await page.locator('header h1').waitFor();
      if (label === 'Styles') await loadWholeCatalogue(page);
    },
  ]),
  [
    // An output of the gallery, with outputs before and after it.
    'Gallery detail',
    async (page) => {
      await page.getByTestId('gallery-view').locator('[data-filename]').nth(1).click();
      await page.getByTestId('gallery-detail').waitFor();
    },
  ],
  [
    // A dialog holding a grid of outputs.
    'Gallery picker',
    async (page) => {
      await page.getByRole('button', { name: 'Enhance', exact: true }).first().click();
      const panel = page.getByTestId('right-panel-content');
      await panel.getByRole('tab', { name: 'Image', exact: true }).click();
      await panel.getByRole('button', { name: 'From Gallery' }).click();
      await page.getByTestId('gallery-picker').waitFor();
    },
  ],
  [
    'Settings dialog',
    async (page) => {
      await page.keyboard.press('Escape');
      await page.getByTestId('gallery-picker').waitFor({ state: 'detached' });
      await page.getByRole('button', { name: 'Settings', exact: true }).first().click();
      await page.getByTestId('settings-dialog').waitFor();
    },
  ],
  [
    'Storyboard synopses',
    async (page) => {
      await page.keyboard.press('Escape');
      await page.getByTestId('settings-dialog').waitFor({ state: 'detached' });
      await page.getByRole('button', { name: 'Storyboard', exact: true }).first().click();
      await page.getByRole('button', { name: /New AI Project/ }).click();
      await page.locator('main textarea').first().fill('A lighthouse keeper finds a message in a bottle.');
      await page.getByRole('button', { name: 'Continue', exact: true }).click();
      await page.getByRole('button', { name: '30s', exact: true }).click();
      await page.getByRole('button', { name: 'Continue', exact: true }).click();
      await page.getByRole('button', { name: 'Generate Synopses' }).click();
      await page.getByRole('button', { name: 'Regenerate All', exact: true }).waitFor();
    },
  ],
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

/**
 * Toasts that meet each other or a control outside the column, a column over its bound,
 * described. Lists that scroll are stepped through from top to end, so a card's control
 * that some scroll position brings under the column is found too. A toast that comes or goes
 * meanwhile moves the column a frame before the views make room: what is found is looked at
 * again once the layout has caught up, and only what stays is reported.
 */
function toastOverlaps(page: Page): Promise<string[]> {
  return page.evaluate(async () => {
    const frames = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    const clip = (a: DOMRect, b: DOMRect) =>
      new DOMRect(
        Math.max(a.left, b.left),
        Math.max(a.top, b.top),
        Math.min(a.right, b.right) - Math.max(a.left, b.left),
        Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top),
      );
    const meet = (a: DOMRect, b: DOMRect) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

    /** The part of a control the user sees: its box cut by every ancestor that clips (a list that scrolls). */
    const shownPart = (el: Element) => {
      let box = clip(el.getBoundingClientRect(), new DOMRect(0, 0, innerWidth, innerHeight));
      for (let up = el.parentElement; up && box.width > 0 && box.height > 0; up = up.parentElement) {
        const { overflowX, overflowY } = getComputedStyle(up);
        if (overflowX !== 'visible' || overflowY !== 'visible') box = clip(box, up.getBoundingClientRect());
      }
      return box;
    };
    /** The pointer would reach it but for the toasts: no dialog's backdrop or other layer over it. */
    const inUse = (control: Element, box: DOMRect) => {
      const top = document
        .elementsFromPoint(box.left + box.width / 2, box.top + box.height / 2)
        .find((el) => !el.closest('[data-testid="toasts"]'));
      return top !== undefined && (top === control || control.contains(top));
    };
    /** What is wrong as the page stands now. */
    const problems = () => {
      const found = new Set<string>();
      const column = document.querySelector('[data-testid="toasts"]')!.getBoundingClientRect();
      // What shows of each toast: the column clips the older ones at its top.
      const boxes = [...document.querySelectorAll('[data-testid="toasts"] [role="status"]')]
        .map((t) => clip(t.getBoundingClientRect(), column))
        .filter((b) => b.height > 0);
      if (column.height > innerHeight * 0.35 + 1) found.add(`the column is ${Math.round(column.height)} px tall`);
      for (const box of boxes)
        if (box.top < 0 || box.bottom > innerHeight || box.left < 0 || box.right > innerWidth) found.add('a toast is out of view');
      boxes.forEach((a, i) => boxes.slice(i + 1).forEach((b) => meet(a, b) && found.add('two toasts overlap')));
      const controls = document.querySelectorAll(
        'button, input, select, textarea, [contenteditable="true"], [role="tab"], [role="button"]',
      );
      for (const control of controls) {
        if (control.closest('[data-testid="toasts"]')) continue;
        if (!boxes.some((t) => meet(t, control.getBoundingClientRect()))) continue;
        const box = shownPart(control);
        if (box.width > 0 && box.height > 0 && boxes.some((t) => meet(t, box)) && inUse(control, box))
          found.add(
            `a toast covers ${control.tagName.toLowerCase()} "${control.textContent?.trim().slice(0, 30) || control.getAttribute('aria-label')}"`,
          );
      }
      return found;
    };
    const reported = new Set<string>();
    const look = async () => {
      const first = problems();
      if (first.size === 0) return;
      await frames();
      await frames();
      for (const problem of problems()) if (first.has(problem)) reported.add(problem);
    };
    await look();
    const scrollers = [...document.querySelectorAll('*')].filter((el) => {
      const { overflowY } = getComputedStyle(el);
      return (
        (overflowY === 'auto' || overflowY === 'scroll') && el.scrollHeight > el.clientHeight + 1 && !el.closest('[data-testid="toasts"]')
      );
    });
    for (const scroller of scrollers) {
      const start = scroller.scrollTop;
      for (let top = 0; ; top += scroller.clientHeight / 3) {
        scroller.scrollTop = top;
        // Cards out of view are laid out, and a list's rows drawn, once they come in view.
        await frames();
        await look();
        if (top >= scroller.scrollHeight - scroller.clientHeight) break;
      }
      scroller.scrollTop = start;
    }
    return [...reported];
  });
}
