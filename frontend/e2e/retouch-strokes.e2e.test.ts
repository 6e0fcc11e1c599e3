// Strokes on the Retouch canvas in Chromium, read back as one PNG each and decoded in Node:
// a paint stroke paints at its opacity however its stamps overlap, comparing with the
// source after a crop keeps the painted mask, and the screen shows the picture as tools
// change it and as the paint tools take it over.
import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { CONDITION_MS } from '../test/deadlines';
import { solidPng } from './fixtureFiles';
import { pixelAt, readPixels, type Pixels } from './pictures';
import { changes, downloadedPicture, screenShows, shownSize } from './retouchPage';
import { studioLifecycle } from './studioLifecycle';

const studio = studioLifecycle({ pelmar: { stepSeconds: 0.05, warmupSeconds: 0 }, open: true });

const at = (p: Pixels, fx: number, fy: number) => pixelAt(p, Math.floor(p.width * fx), Math.floor(p.height * fy));

const tool = (page: Page, title: string) => page.getByTestId('retouch-panel').getByRole('button', { name: title, exact: true }).click();
const imageSize = shownSize;

async function openPicture(page: Page, width: number, height: number, png = solidPng(width, height, [0, 0, 0])) {
  await page.locator('button[data-mode="brisquel"]').first().click();
  await page.getByTestId('retouch-upload').setInputFiles({ name: 'picture.png', mimeType: 'image/png', buffer: png });
  await expect
    .poll(() => imageSize(page), { message: 'the uploaded picture is on the canvas at its size', timeout: CONDITION_MS })
    .toEqual([width, height]);
}

/** Back and forth along one row, so every point of it is stamped many times. */
async function scribble(page: Page, fy: number) {
  const box = (await page.getByTestId('retouch-image').boundingBox())!;
  const y = box.y + box.height * fy;
  await page.mouse.move(box.x + box.width * 0.2, y);
  await page.mouse.down();
  for (let i = 0; i < 3; i++) {
    await page.mouse.move(box.x + box.width * 0.8, y, { steps: 12 });
    await page.mouse.move(box.x + box.width * 0.2, y, { steps: 12 });
  }
  await page.mouse.up();
}

describe('retouch strokes in Chromium', () => {
  it('a paint stroke at 30 % paints at 30 % where its stamps overlap', async () => {
    const { page } = studio.browser;
    await openPicture(page, 200, 200);
    await tool(page, 'Paint');
    await page.getByRole('slider', { name: 'Opacity' }).fill('30');
    await changes(page, () => scribble(page, 0.5));
    const [r, g, b] = at(await downloadedPicture(page), 0.5, 0.5);
    // Red over black at 30 %: 77 (a stroke whose stamps add up comes out near 200).
    expect(Math.abs(r - 77)).toBeLessThanOrEqual(2);
    expect([g, b]).toEqual([0, 0]);
  });

  it('holding the source thumbnail after a crop keeps the painted mask', async () => {
    const { page } = studio.browser;
    await openPicture(page, 300, 200);
    await tool(page, 'Crop');
    await page.getByTestId('retouch-context-crop').getByRole('button', { name: '1:1' }).click();
    await page.getByTestId('retouch-context-crop').getByRole('button', { name: 'Apply' }).click();
    await expect
      .poll(() => imageSize(page), { message: 'the crop has made the picture square', timeout: CONDITION_MS })
      .toEqual([200, 200]);
    await tool(page, 'Edit');
    await scribble(page, 0.5);
    await page.getByTestId('floating-instruction').waitFor();

    const source = page.getByRole('img', { name: 'Source' });
    await source.hover();
    await page.mouse.down();
    await expect
      .poll(() => imageSize(page), { message: 'holding the source shows the picture before the crop', timeout: CONDITION_MS })
      .toEqual([300, 200]);
    await page.mouse.up();
    await expect
      .poll(() => imageSize(page), { message: 'letting go shows the cropped picture again', timeout: CONDITION_MS })
      .toEqual([200, 200]);

    const mask = await readPixels(page.getByTestId('retouch-mask'));
    expect(mask.width).toBe(200);
    expect(at(mask, 0.5, 0.5)[3]).toBeGreaterThan(200);
    expect(await page.getByTestId('floating-instruction').isVisible()).toBe(true);
  });

  it('the screen shows the picture through a tone Apply, Undo, paint and eraser strokes and holding the source', async () => {
    const { page } = studio.browser;
    // Larger than the screen, so the canvas on screen holds it scaled.
    const png = execFileSync('ffmpeg', [
      '-v',
      'error',
      '-f',
      'lavfi',
      '-i',
      'testsrc2=size=2400x1600',
      '-frames:v',
      '1',
      '-c:v',
      'png',
      '-f',
      'image2pipe',
      'pipe:1',
    ]);
    await openPicture(page, 2400, 1600, png);
    const scaled = { onScreen: ['retouch-view'], differing: 0 };
    // The paint tools draw on the picture's own canvas, so it is the one on screen.
    const own = { onScreen: ['retouch-image'], differing: null };
    const steps: [string, () => Promise<unknown>, typeof scaled | typeof own][] = [
      ['the opened picture', async () => undefined, scaled],
      [
        'a tone Apply',
        async () => {
          await tool(page, 'Adjust');
          await page.getByRole('slider', { name: 'Brightness' }).fill('40');
          await changes(page, () => page.getByTestId('retouch-context-adjust').getByRole('button', { name: 'Apply', exact: true }).click());
        },
        scaled,
      ],
      ['its Undo', () => changes(page, () => page.getByRole('button', { name: /Undo/ }).click()), scaled],
      [
        'a paint stroke',
        async () => {
          await tool(page, 'Paint');
          await changes(page, () => scribble(page, 0.5));
        },
        own,
      ],
      [
        'an eraser stroke',
        async () => {
          await tool(page, 'Eraser');
          await changes(page, () => scribble(page, 0.3));
        },
        own,
      ],
      ['the Edit tool again', () => tool(page, 'Edit'), scaled],
      [
        'holding the source',
        async () => {
          await page.getByRole('img', { name: 'Source' }).hover();
          await page.mouse.down();
        },
        scaled,
      ],
    ];
    for (const [name, act, expected] of steps) {
      await act();
      await expect
        .poll(async () => ({ name, ...(await screenShows(page)) }), { message: name, timeout: CONDITION_MS })
        .toEqual({ name, ...expected });
    }
    await page.mouse.up();
  });
});
