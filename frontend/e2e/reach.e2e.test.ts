// A pass over every mode at 1280×720 and 1024×640: the primary action is in view, Tab reaches
// every visible control, no control is cut off or covered and no text is cut, and toasts cover
// neither each other nor a control.
import { beforeEach, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { CONDITION_MS, waitUntil } from '../test/deadlines';
import { makeVideo, seedOutputs, solidPng, writeCharacterLibrary } from './fixtureFiles';
import { openStudio, recordPosts, saveScreenshot, submitImageJob } from './harness';
import { cutValues, layoutProblems, tabWalk } from './screenChecks';
import { shownSize } from './retouchPage';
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
  /** File choosers behind a label that takes no focus, described for the failure message. */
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
    const unreachable: string[] = [];
    // A label around a hidden file chooser looks like a button but is no stop for Tab.
    for (const label of document.querySelectorAll('label')) {
      const input = label.querySelector('input[type="file"]');
      if (input && shown(label) && !label.querySelector('button'))
        unreachable.push(`label "${(label.textContent ?? '').trim().slice(0, 30)}" takes no focus`);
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

  it('keeps the primary action in view, every control whole and within the keyboard', async () => {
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
      for (const problem of [...reach.unreachable, ...(await layoutProblems(page)), ...(await tabWalk(page))])
        problems.push(`${label}: ${problem}`);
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

/** Boxes of a page side by side: whether two meet, and whether one lies inside another. */
const meets = (a: Box, b: Box) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
const inside = (a: Box, b: Box) =>
  a.x >= b.x - 1 && a.y >= b.y - 1 && a.x + a.width <= b.x + b.width + 1 && a.y + a.height <= b.y + b.height + 1;
type Box = { x: number; y: number; width: number; height: number };
const boxOf = async (locator: Locator): Promise<Box> => (await locator.boundingBox())!;

describe('the screens a newcomer found cut or covered, at 1280×720', () => {
  beforeEach(() => studio.browser.page.setViewportSize({ width: 1280, height: 720 }));

  it('Info of a finished 9:16 picture, then Retouch and its crop of it', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    await submitImageJob(page, 'a lighthouse keeper on the rocks at dusk');
    const actions = page.getByTestId('output-canvas').getByRole('toolbar', { name: 'Output actions' });
    await actions.getByRole('button', { name: 'Info' }).click();
    const info = page.getByRole('dialog', { name: 'Output info' });
    await info.locator('dd').first().waitFor();
    await expect
      .poll(() => info.evaluate((el) => getComputedStyle(el).transform), { message: 'the info sheet has slid in' })
      .toMatch(/^(none|matrix\(1, 0, 0, 1, 0, 0\))$/);
    const problems = [...(await cutValues(page, '[role="dialog"][aria-label="Output info"] dd')), ...(await layoutProblems(page))];
    await saveScreenshot(page, 'reach-fit-info');

    await actions.getByRole('button', { name: 'Retouch' }).click();
    const panel = page.getByTestId('retouch-panel');
    await panel.getByRole('button', { name: 'Download', exact: true }).waitFor();
    await panel.getByRole('button', { name: 'Crop', exact: true }).click();
    await page.getByTestId('retouch-context-crop').getByRole('button', { name: '9:16' }).click();
    const label = page.getByTestId('crop-overlay').getByText(/\d+ × \d+/);
    await expect.poll(() => label.textContent(), { message: 'the crop is 9:16' }).toMatch(/^\d+ × \d+$/);
    if (!inside(await boxOf(label), await boxOf(page.getByTestId('retouch-canvas'))))
      problems.push(`the crop's size "${await label.textContent()}" runs past the canvas`);
    for (const problem of await layoutProblems(page, '[data-testid="retouch-panel"]')) problems.push(`crop panel: ${problem}`);
    await saveScreenshot(page, 'reach-fit-crop');
    expect(problems).toEqual([]);
  });

  it("Retouch's instruction bar: styled buttons, and an error on its own line", async () => {
    const { page } = studio.browser;
    await openStudio(page);
    await page.locator('button[data-mode="brisquel"]').first().click();
    await page
      .getByTestId('retouch-upload')
      .setInputFiles({ name: 'p.png', mimeType: 'image/png', buffer: solidPng(64, 64, [20, 90, 160]) });
    await expect.poll(() => shownSize(page), { message: 'the picture is on the canvas' }).toEqual([64, 64]);
    const field = page.getByTestId('retouch-instruction');
    const edit = page.getByTestId('retouch-instruction-button');
    await field.fill('a red rose in the vase');
    await expect.poll(() => edit.isEnabled(), { message: 'Edit is enabled' }).toBe(true);
    const add = page.getByTitle('Add or drop reference image');
    // A button left to the page's reset has neither border nor background: bare text.
    const bare = (b: Locator) =>
      b.evaluate((el) => {
        const s = getComputedStyle(el);
        return s.borderStyle === 'none' && (s.backgroundColor === 'rgba(0, 0, 0, 0)' || s.backgroundColor === 'transparent');
      });
    const problems: string[] = [];
    for (const [name, button] of [
      ['+', add],
      ['Edit', edit],
    ] as const)
      if (await bare(button)) problems.push(`"${name}" has no style`);
    const before = await boxOf(field);
    await page.route('**/api/brisquel/edit', (route) =>
      route.fulfill({ status: 400, contentType: 'application/json', body: JSON.stringify({ detail: 'The mask is empty' }) }),
    );
    await edit.click();
    const error = page.getByTestId('retouch-frame').getByText(/mask is empty/);
    await error.waitFor();
    const after = await boxOf(field);
    if (Math.abs(after.width - before.width) > 1) problems.push(`the field went from ${before.width} to ${after.width} px`);
    if ((await boxOf(error)).y < after.y + after.height) problems.push("the error shares the field's line");
    await saveScreenshot(page, 'reach-fit-instruction');
    expect(problems).toEqual([]);
  });

  it('a storyboard card cuts a long concept with an ellipsis, and the rail toggle covers no entry', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    const concept = 'A lighthouse keeper finds a message in a bottle during a winter storm, and sets out to sea.';
    await page.evaluate(
      (text) =>
        fetch('/api/orbek/projects', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ concept: text }),
        }),
      concept,
    );
    await page.getByRole('button', { name: 'Storyboard', exact: true }).first().click();
    const card = page.locator('[data-project]').filter({ hasText: 'A lighthouse keeper' }).first();
    const title = await card.locator('div').first().textContent();
    const problems: string[] = [];
    if (!title?.endsWith('…') || !concept.startsWith(title.slice(0, -1))) problems.push(`the card is titled "${title}"`);
    else if (!/\s/.test(concept[title.length - 1] ?? ' ') && !/[.,;:!?]/.test(concept[title.length - 1]))
      problems.push(`"${title}" cuts a word`);
    problems.push(...(await layoutProblems(page, 'main')));
    await saveScreenshot(page, 'reach-fit-storyboard');

    const toggle = page.getByRole('button', { name: /(Collapse|Expand) sidebar/ });
    for (const state of ['expanded', 'collapsed']) {
      const toggleBox = await boxOf(toggle);
      for (const entry of await page.locator('nav button[data-mode], nav button[aria-label="Settings"]').all())
        if (meets(toggleBox, await boxOf(entry))) problems.push(`${state}: the toggle lies on ${await entry.getAttribute('aria-label')}`);
      await saveScreenshot(page, `reach-fit-rail-${state}`);
      await toggle.click();
      const width = state === 'expanded' ? 48 : 140;
      await expect.poll(async () => (await boxOf(page.locator('nav'))).width, { message: `the rail is ${width} px wide` }).toBe(width);
    }
    expect(problems).toEqual([]);
  });

  it('Enhance shows a whole 16:9 clip, undistorted, and its Generate says and takes Ctrl+Enter', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    await page.getByRole('button', { name: 'Enhance', exact: true }).first().click();
    const panel = page.getByTestId('right-panel-content');
    await panel.getByRole('tab', { name: 'Video', exact: true }).click();
    const clip = makeVideo(join(mkdtempSync(join(tmpdir(), 'reach-clip-')), 'wide.mp4'), 1, { size: '320x180' });
    await page.getByTestId('enhance-video-file').setInputFiles(clip);
    const thumb = page.getByTestId('enhance-video-source').locator('video');
    await expect.poll(() => thumb.evaluate((v: HTMLVideoElement) => v.videoWidth), { message: 'the clip has loaded' }).toBe(320);
    const drawn = await thumb.evaluate((v: HTMLVideoElement) => {
      const fit = getComputedStyle(v).objectFit;
      return { fit, box: v.clientWidth / v.clientHeight, clip: v.videoWidth / v.videoHeight };
    });
    const problems: string[] = [];
    // The whole clip in its own shape: letterboxed ("contain"), or in a box of the clip's shape
    // (where "fill" would stretch it and "cover" cut its sides).
    if (drawn.fit !== 'contain' && Math.abs(drawn.box - drawn.clip) > 0.02)
      problems.push(`the thumbnail draws a ${drawn.clip.toFixed(2)} clip into a ${drawn.box.toFixed(2)} box (${drawn.fit})`);
    const generate = panel.locator('button:has-text("✦")');
    const title = await generate.getAttribute('title');
    if (!title?.includes('(Ctrl+Enter)')) problems.push(`Generate's tooltip reads "${title}"`);
    const jobs = recordPosts(page, '/api/queue/video-enhance');
    await panel.getByRole('button', { name: 'Strong', exact: true }).focus();
    await page.keyboard.press('Control+Enter');
    await expect.poll(() => jobs.length, { message: 'Ctrl+Enter queues the enhance job' }).toBe(1);
    await saveScreenshot(page, 'reach-fit-enhance');
    expect(problems).toEqual([]);
  });
});

describe('the keyboard alone, at 1280×720', () => {
  beforeEach(() => studio.browser.page.setViewportSize({ width: 1280, height: 720 }));

  /** Tabs forward until the control has the focus (or the page has gone round twice). */
  async function tabTo(page: Page, control: Locator, what: string) {
    for (let i = 0; i < 300; i++) {
      if (await control.evaluate((el) => el === document.activeElement)) return;
      await page.keyboard.press('Tab');
    }
    throw new Error(`Tab never reached ${what}`);
  }

  it("opens Animate's frame menu and its gallery, and a character's photo chooser", async () => {
    const { page } = studio.browser;
    await openStudio(page);
    await page.getByRole('button', { name: 'Animate', exact: true }).first().click();
    const slot = page.getByRole('button', { name: 'Add first frame' });
    await tabTo(page, slot, 'the first frame');
    await page.keyboard.press('Enter');
    const menu = page.getByRole('menu', { name: 'Add first frame' });
    await expect.poll(() => menu.getByRole('menuitem', { name: 'Gallery' }).evaluate((el) => el === document.activeElement)).toBe(true);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    const picker = page.getByRole('dialog', { name: 'Select First Frame' });
    await picker.waitFor();
    // The picker holds the focus: Tab goes on among its tiles, Enter picks one.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await picker.waitFor({ state: 'detached' });
    await page.getByTestId('frame-slot-first').getByRole('img').waitFor();

    await page.getByRole('button', { name: 'Characters', exact: true }).first().click();
    await page.getByRole('button', { name: '+ New Character' }).click();
    await page.waitForLoadState('networkidle');
    const photo = page.getByRole('button', { name: /Upload photo/ });
    // The library's list may still arrive and draw the form afresh under the focus: then again.
    const chooser = await waitUntil('Space on the photo area opens the file chooser', async () => {
      await tabTo(page, photo, 'the photo area');
      const opened = page.waitForEvent('filechooser', { timeout: 5_000 }).catch(() => undefined);
      await page.keyboard.press(' ');
      return opened;
    });
    await chooser.setFiles({ name: 'face.png', mimeType: 'image/png', buffer: solidPng(48, 64, [180, 120, 90]) });
    await page.getByRole('img', { name: 'Photo' }).waitFor();
  });

  it('opens a storyboard project and a gallery output with Enter and Space', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    await page.evaluate(() =>
      fetch('/api/orbek/projects', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ name: 'Harbour at night', concept: 'Boats come home.' }),
      }),
    );
    await page.getByRole('button', { name: 'Storyboard', exact: true }).first().click();
    const card = page.locator('[data-project]').filter({ hasText: 'Harbour at night' });
    await tabTo(page, card, 'the project card');
    await page.keyboard.press('Enter');
    await page.getByRole('button', { name: '‹ Projects' }).waitFor();

    await page.getByRole('button', { name: 'Gallery', exact: true }).first().click();
    // A tile's stop is the button over it, named by its file; the star stands beside it.
    const tile = page.getByTestId('gallery-view').locator('[data-filename]').first();
    const output = tile.getByRole('button', { name: (await tile.getAttribute('data-filename'))!, exact: true });
    await tabTo(page, output, 'the first output');
    await page.keyboard.press(' ');
    await page.getByTestId('gallery-detail').waitFor();
  });
});
