// The Retouch editor at 1280×720 against the real stand-in: Undo takes back a film look,
// the reframe bar lies whole and uncovered (also at 1024×640), and leaving the page with
// edits not saved to the gallery asks first.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { CONDITION_MS } from '../test/deadlines';
import { ORIGIN, saveScreenshot, submitImageJob } from './harness';
import { differingValues } from './pictures';
import { changes, shownPicture, shownSize } from './retouchPage';
import { studioLifecycle } from './studioLifecycle';

const studio = studioLifecycle({ pelmar: { stepSeconds: 0.05, warmupSeconds: 0 }, viewport: { width: 1280, height: 720 }, open: true });

const panel = (page: Page) => page.getByTestId('retouch-panel');
const undoButton = (page: Page) => panel(page).getByRole('button', { name: /Undo/ });
const redoButton = (page: Page) => panel(page).getByRole('button', { name: /Redo/ });

async function openPicture(page: Page) {
  await submitImageJob(page, 'a harbour at dawn');
  await page.getByAltText('Generated output').waitFor({ state: 'visible' });
  await page.getByTestId('output-canvas').getByRole('button', { name: 'Retouch' }).click();
  await panel(page).getByRole('button', { name: 'Download', exact: true }).waitFor();
  await expect.poll(() => shownSize(page), { message: 'the picture has reached the Retouch canvas' }).not.toEqual([0, 0]);
}

async function filmLook(page: Page) {
  await panel(page).getByRole('button', { name: 'Adjust', exact: true }).click();
  await page.getByRole('button', { name: /Film Enhancement/ }).click();
  await page.getByRole('slider', { name: 'Film Grain' }).fill('20');
  await changes(page, () => page.getByRole('slider', { name: 'Vignette' }).fill('60'));
}

/**
 * What of each control of the reframe bar is not whole, uncovered and in the window: its
 * centre and four corners (just inside) must each hit the control itself.
 */
function reframeBarProblems(page: Page): Promise<string[]> {
  return page.getByTestId('reframe-bar').evaluate((bar) => {
    const problems: string[] = [];
    const controls = [...bar.querySelectorAll<HTMLElement>('button, input')];
    for (const control of controls) {
      const name = control.getAttribute('aria-label') || control.title || control.getAttribute('placeholder') || control.textContent;
      const box = control.getBoundingClientRect();
      // Corners just inside a rounded corner's arc.
      const inset = 1 + 0.3 * (parseFloat(getComputedStyle(control).borderTopLeftRadius) || 0);
      if (box.left < 0 || box.top < 0 || box.right > innerWidth || box.bottom > innerHeight)
        problems.push(`"${name}" lies outside the window`);
      const points = [
        [box.left + box.width / 2, box.top + box.height / 2],
        [box.left + inset, box.top + inset],
        [box.right - inset, box.top + inset],
        [box.left + inset, box.bottom - inset],
        [box.right - inset, box.bottom - inset],
      ];
      for (const [x, y] of points) {
        const hit = document.elementFromPoint(x, y);
        if (!hit || (hit !== control && !control.contains(hit))) {
          problems.push(
            `"${name}" at (${Math.round(x)}, ${Math.round(y)}) lies under ${hit ? hit.tagName.toLowerCase() + '.' + hit.className : 'nothing'}`,
          );
          break;
        }
      }
    }
    return problems;
  });
}

describe('retouch frame in Chromium', () => {
  it('Undo takes back a film look as soon as it shows, and Redo brings it back', async () => {
    const { page } = studio.browser;
    await openPicture(page);
    const loaded = await shownPicture(page);
    expect(await undoButton(page).isDisabled()).toBe(true);
    await filmLook(page);
    await expect.poll(() => undoButton(page).isEnabled(), { message: 'Undo is enabled with the film look on screen' }).toBe(true);
    const look = await shownPicture(page);
    await saveScreenshot(page, 'retouch-film-undo');

    await undoButton(page).click();
    await expect
      .poll(async () => differingValues(await shownPicture(page), loaded), { message: 'Undo shows the picture before the look' })
      .toBe(0);
    expect(await undoButton(page).isDisabled()).toBe(true);
    await redoButton(page).click();
    await expect.poll(async () => differingValues(await shownPicture(page), look), { message: 'Redo shows the look again' }).toBe(0);
  });

  it.each([
    [1280, 720],
    [1024, 640],
  ])('every control of the reframe bar lies whole and uncovered at %ix%i', async (width, height) => {
    const { page } = studio.browser;
    await page.setViewportSize({ width, height });
    await openPicture(page);
    await panel(page).getByRole('button', { name: 'Reframe', exact: true }).click();
    const bar = page.getByTestId('reframe-bar');
    await bar.getByRole('button', { name: '16:9', exact: true }).click();
    await page.getByTestId('reframe-frame').waitFor();
    await saveScreenshot(page, `retouch-reframe-bar-${width}x${height}`);
    expect(await reframeBarProblems(page)).toEqual([]);
    // Reached by a person too: the exit button ends the mode.
    await bar.getByRole('button', { name: 'Exit reframe mode' }).click();
    await bar.waitFor({ state: 'detached' });
  });

  it('leaving with edits not saved asks first; once saved, leaving does not', async () => {
    const { page } = studio.browser;
    await openPicture(page);
    const asked: string[] = [];
    page.on('dialog', (dialog) => {
      asked.push(dialog.type());
      void dialog.dismiss();
    });
    await filmLook(page);

    // A dismissed prompt keeps the page and the edit.
    await page.reload({ timeout: 2000 }).catch(() => undefined);
    await expect.poll(() => asked, { message: 'the reload asks first', timeout: CONDITION_MS }).toEqual(['beforeunload']);
    await expect.poll(() => undoButton(page).isEnabled(), { message: 'the edit is still there' }).toBe(true);
    await saveScreenshot(page, 'retouch-leave-asked');

    await panel(page).getByRole('button', { name: 'Save to Gallery' }).click();
    await panel(page).getByRole('button', { name: 'Saved!' }).waitFor();
    // Saved: the page goes without a word.
    await page.goto(`${ORIGIN}/`);
    expect(asked).toEqual(['beforeunload']);
  });
});
