// Strokes on the Retouch canvas in Chromium, read back as one PNG each and decoded in Node:
// a paint stroke paints at its opacity however its stamps overlap, and comparing with the
// source after a crop keeps the painted mask.
import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { solidPng } from './fixtureFiles';
import { studioLifecycle } from './studioLifecycle';

const studio = studioLifecycle({ pelmar: { stepSeconds: 0.05, warmupSeconds: 0 }, open: true });

interface Decoded {
  width: number;
  height: number;
  data: Buffer;
}

/** A PNG data address decoded to RGBA by ffmpeg. */
function decodePng(dataUrl: string): Decoded {
  const png = Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64');
  const data = execFileSync('ffmpeg', ['-v', 'error', '-i', 'pipe:0', '-f', 'rawvideo', '-pix_fmt', 'rgba', 'pipe:1'], {
    input: png,
    maxBuffer: 1 << 28,
  });
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20), data };
}

const rgbaAt = (p: Decoded, fx: number, fy: number) => {
  const i = (Math.floor(p.height * fy) * p.width + Math.floor(p.width * fx)) * 4;
  return Array.from(p.data.subarray(i, i + 4));
};

const tool = (page: Page, title: string) => page.getByTestId('retouch-panel').getByRole('button', { name: title, exact: true }).click();
const href = (page: Page) => page.evaluate(() => document.querySelector('[download="brisquel_edit.png"]')?.getAttribute('href') ?? '');
const imageSize = (page: Page) => page.getByTestId('retouch-image').evaluate((c: HTMLCanvasElement) => [c.width, c.height]);

async function openPicture(page: Page, width: number, height: number) {
  await page.locator('button[data-mode="brisquel"]').first().click();
  await page
    .getByTestId('retouch-upload')
    .setInputFiles({ name: 'black.png', mimeType: 'image/png', buffer: solidPng(width, height, [0, 0, 0]) });
  await expect.poll(() => imageSize(page), { timeout: 30_000 }).toEqual([width, height]);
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
    const before = await href(page);
    await scribble(page, 0.5);
    await expect.poll(() => href(page), { timeout: 20_000 }).not.toBe(before);
    const picture = decodePng(await href(page));
    const [r, g, b] = rgbaAt(picture, 0.5, 0.5);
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
    await expect.poll(() => imageSize(page), { timeout: 20_000 }).toEqual([200, 200]);
    await tool(page, 'Edit');
    await scribble(page, 0.5);
    await page.getByTestId('floating-instruction').waitFor();

    const source = page.getByAltText('Source');
    await source.hover();
    await page.mouse.down();
    await expect.poll(() => imageSize(page), { timeout: 20_000 }).toEqual([300, 200]);
    await page.mouse.up();
    await expect.poll(() => imageSize(page), { timeout: 20_000 }).toEqual([200, 200]);

    const mask = decodePng(await page.getByTestId('retouch-mask').evaluate((c: HTMLCanvasElement) => c.toDataURL('image/png')));
    expect(mask.width).toBe(200);
    expect(rgbaAt(mask, 0.5, 0.5)[3]).toBeGreaterThan(200);
    expect(await page.getByTestId('floating-instruction').isVisible()).toBe(true);
  });
});
