// The Retouch editor in Chromium against the real stand-in: a generated picture sent from
// the canvas, a painted mask and an edit, a table preset that equals the pure function,
// undo and redo by key, and a save that shows in the gallery.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { applyLut3D, parseCubeLut } from '../retouch/model';
import { ORIGIN, saveScreenshot, submitImageJob } from './harness';
import { differingValues, pixelAt, readPixels, type Pixels } from './pictures';
import { changes, downloadedPicture, shownPicture } from './retouchPage';
import { studioLifecycle } from './studioLifecycle';

const studio = studioLifecycle({ pelmar: { stepSeconds: 0.05, warmupSeconds: 0 }, open: true });

const image = (page: Page) => page.getByTestId('retouch-image');
const undoButton = (page: Page) => page.getByRole('button', { name: /Undo/ });

/** Waits until the canvas shows exactly these pixels. */
const showsAgain = (page: Page, picture: Pixels, what: string) =>
  expect.poll(async () => differingValues(await shownPicture(page), picture), { message: what }).toBe(0);

async function openFromCanvas(page: Page) {
  await submitImageJob(page, 'a vase on a table');
  const picture = page.getByAltText('Generated output');
  await picture.waitFor({ state: 'visible' });
  await page.getByTestId('output-canvas').getByRole('button', { name: 'Retouch' }).click();
  await expect.poll(() => page.locator('header h1').textContent(), { message: 'the header names Retouch' }).toBe('Retouch');
  await expect
    .poll(() => image(page).evaluate((c: HTMLCanvasElement) => c.width), { message: 'the picture has reached the Retouch canvas' })
    .toBeGreaterThan(0);
  await page.getByTestId('retouch-panel').getByRole('button', { name: 'Download', exact: true }).waitFor();
}

describe('retouch editor in Chromium', () => {
  it('loads a generated picture from the canvas, paints a mask and runs an edit; undo and redo by key', async () => {
    const { page } = studio.browser;
    await openFromCanvas(page);
    await saveScreenshot(page, 'retouch-loaded');

    const box = (await image(page).boundingBox())!;
    await page.mouse.move(box.x + box.width * 0.3, box.y + box.height * 0.4);
    await page.mouse.down();
    // One fast jump: the stroke is filled in between the two events.
    await page.mouse.move(box.x + box.width * 0.7, box.y + box.height * 0.4, { steps: 1 });
    await page.mouse.up();
    const floating = page.getByTestId('floating-instruction');
    await floating.waitFor();
    const mask = await readPixels(page.getByTestId('retouch-mask'));
    const row = Math.round(mask.height * 0.4);
    const painted: number[] = [];
    for (let x = Math.round(mask.width * 0.32); x < Math.round(mask.width * 0.68); x++) painted.push(pixelAt(mask, x, row)[3]);
    expect(painted.every((a) => a > 200)).toBe(true);
    await saveScreenshot(page, 'retouch-mask');

    const before = await shownPicture(page);
    await floating.getByTestId('retouch-instruction').fill('a red rose');
    await changes(page, () => floating.getByRole('button', { name: 'Edit' }).click());
    await page.getByTestId('retouch-instruction').waitFor();
    expect(await undoButton(page).isEnabled()).toBe(true);
    const edited = await shownPicture(page);

    await page.getByTestId('retouch-canvas').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press('Control+z');
    await showsAgain(page, before, 'Ctrl+Z shows the picture before the edit');
    await page.keyboard.press('Control+Shift+Z');
    await showsAgain(page, edited, 'Ctrl+Shift+Z shows the edit again');

    // Typing in the instruction field keeps its own undo: the picture stays.
    await page.getByTestId('retouch-instruction').fill('abc');
    await page.getByTestId('retouch-instruction').press('Control+z');
    expect(differingValues(await shownPicture(page), edited)).toBe(0);
  });

  it('a table preset equals the pure function on the decoded pixels, and the save shows in the gallery', async () => {
    const { page } = studio.browser;
    await openFromCanvas(page);
    await page.getByRole('button', { name: 'Adjust', exact: true }).click();
    await page.getByRole('button', { name: /Color Grade/ }).click();
    const presets = page.getByTestId('retouch-context-adjust').locator('[title]').filter({ hasNotText: /^$/ });
    const { luts } = (await (await fetch(`${ORIGIN}/api/brisquel/luts`)).json()) as { luts: { key: string; label: string }[] };
    const lut = luts[0];
    await page.getByRole('button', { name: lut.label, exact: true }).waitFor();
    expect(await presets.count()).toBeGreaterThan(0);

    const source = await shownPicture(page);
    await changes(page, () => page.getByRole('button', { name: lut.label, exact: true }).click());
    await saveScreenshot(page, 'retouch-adjust-lut');

    // What the user keeps is the downloaded file: it holds the table's pixels exactly.
    const table = parseCubeLut(await (await fetch(`${ORIGIN}/api/brisquel/luts/${encodeURIComponent(lut.key)}`)).text());
    const expected = applyLut3D(new Uint8ClampedArray(source.data), table);
    const got = await downloadedPicture(page);
    expect(got.width).toBe(source.width);
    expect(differingValues(got, expected)).toBe(0);

    await page.getByRole('button', { name: 'Save to Gallery' }).click();
    await page.getByRole('button', { name: 'Saved!' }).waitFor();
    const outputs = (await (await fetch(`${ORIGIN}/api/outputs`)).json()) as
      { filename: string; mode: string }[] | { outputs: { filename: string; mode: string }[] };
    const list = Array.isArray(outputs) ? outputs : outputs.outputs;
    expect(list.some((o) => o.mode === 'brisquel')).toBe(true);
  });
});
