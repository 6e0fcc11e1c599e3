// The Retouch editor's picture as a browser test reads it: the canvas that holds it, read
// as one PNG; what the screen shows of it; the file Download hands the user, decoded; and
// waits for the picture shown to change, compared inside the page.
import { readFileSync } from 'node:fs';
import { expect } from 'vitest';
import type { Page } from 'playwright-core';
import { CONDITION_MS } from '../test/deadlines';
import { dataUrlPixels, decodePng, differingValues, readPixels, type Pixels } from './pictures';

const image = (page: Page) => page.getByTestId('retouch-image');

/** The picture the editor shows now, as its canvas holds it. */
export const shownPicture = (page: Page): Promise<Pixels> => readPixels(image(page));

export const shownSize = (page: Page) => image(page).evaluate((c: HTMLCanvasElement) => [c.width, c.height]);

/**
 * What the screen shows: the editor's canvases that are on screen, and, while the one at the
 * screen's size is, how many values differ between it and the picture scaled to it.
 */
export async function screenShows(page: Page): Promise<{ onScreen: string[]; differing: number | null }> {
  const { onScreen, view, expected } = await page.getByTestId('retouch-canvas').evaluate((wrap) => {
    const canvas = (id: string) => wrap.querySelector<HTMLCanvasElement>(`[data-testid="${id}"]`);
    const visible = (c: HTMLCanvasElement | null): c is HTMLCanvasElement => {
      const style = c && getComputedStyle(c);
      return !!style && style.display !== 'none' && style.visibility !== 'hidden';
    };
    const picture = canvas('retouch-image')!;
    const screen = canvas('retouch-view');
    const shown = [picture, screen].filter(visible).map((c) => c.dataset.testid!);
    if (!visible(screen)) return { onScreen: shown, view: null, expected: null };
    const scaled = document.createElement('canvas');
    scaled.width = screen.width;
    scaled.height = screen.height;
    scaled.getContext('2d')!.drawImage(picture, 0, 0, scaled.width, scaled.height);
    return { onScreen: shown, view: screen.toDataURL('image/png'), expected: scaled.toDataURL('image/png') };
  });
  return { onScreen, differing: view && expected ? differingValues(dataUrlPixels(view), dataUrlPixels(expected)) : null };
}

/** The PNG file the Download button saves, decoded. */
export async function downloadedPicture(page: Page): Promise<Pixels> {
  const [file] = await Promise.all([
    page.waitForEvent('download', { timeout: CONDITION_MS }),
    page.getByTestId('retouch-panel').getByRole('button', { name: 'Download', exact: true }).click(),
  ]);
  return decodePng(readFileSync(await file.path()));
}

/**
 * A small scaled copy of the picture shown, as a PNG address: cheap enough to read while
 * a large picture renders, and it changes with any change across the picture.
 */
export const shownSketch = (page: Page) =>
  image(page).evaluate((c: HTMLCanvasElement) => {
    const sketch = document.createElement('canvas');
    sketch.width = 40;
    sketch.height = 30;
    sketch.getContext('2d')!.drawImage(c, 0, 0, 40, 30);
    return sketch.toDataURL('image/png');
  });

/** Runs an action and waits until the canvas shows another picture (or another size). */
export async function changes(page: Page, act: () => Promise<unknown>, timeout = CONDITION_MS) {
  await image(page).evaluate((c: HTMLCanvasElement) => {
    (window as unknown as { __shownBefore: string }).__shownBefore = `${c.width}x${c.height}:${c.toDataURL('image/png')}`;
  });
  await act();
  await expect
    .poll(
      () =>
        image(page).evaluate(
          (c: HTMLCanvasElement) =>
            `${c.width}x${c.height}:${c.toDataURL('image/png')}` !== (window as unknown as { __shownBefore: string }).__shownBefore,
        ),
      { timeout, message: 'the canvas shows another picture' },
    )
    .toBe(true);
}
