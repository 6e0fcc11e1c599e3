// Info over a picture drawn small (9:16 at 1280×720 with toasts beside it): every value
// reads whole, no word of it broken across lines.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { saveScreenshot, submitImageJob, toast } from './harness';
import { studioLifecycle } from './studioLifecycle';

const studio = studioLifecycle({ pelmar: { stepSeconds: 0.05, warmupSeconds: 0 }, viewport: { width: 1280, height: 720 }, open: true });

/** Error toasts stay until clicked: three refused frames in Animate. */
async function showToasts(page: Page) {
  await page.locator('button[data-mode="video"]').first().click();
  for (const n of [1, 2, 3]) {
    const name = `notes${n}.png`;
    await page.getByTestId('file-first').setInputFiles({ name, mimeType: 'image/png', buffer: Buffer.from('a shopping list') });
    await toast(page, name).waitFor();
  }
  await page.locator('button[data-mode="image"]').first().click();
}

/** Each value's words, with those that lie on more than one line. */
function brokenWords(page: Page) {
  return page.getByRole('dialog', { name: 'Output info' }).evaluate((sheet) => {
    const broken: string[] = [];
    for (const dd of sheet.querySelectorAll('dd')) {
      const walker = document.createTreeWalker(dd, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const text = node.textContent ?? '';
        for (const match of text.matchAll(/\S+/g)) {
          const range = document.createRange();
          range.setStart(node, match.index);
          range.setEnd(node, match.index + match[0].length);
          const lines = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
          if (lines.size > 1) broken.push(`"${match[0]}" over ${lines.size} lines`);
        }
      }
    }
    return broken;
  });
}

describe('the info sheet in Chromium', () => {
  it('holds its values whole over a 9:16 picture drawn beside three toasts', async () => {
    const { page } = studio.browser;
    await showToasts(page);
    await submitImageJob(page, 'a lighthouse keeper on the rocks at dusk');
    const picture = page.getByAltText('Generated output');
    await picture.waitFor({ state: 'visible' });
    const actions = page.getByTestId('output-canvas').getByRole('toolbar', { name: 'Output actions' });
    await actions.getByRole('button', { name: 'Info' }).click();
    const info = page.getByRole('dialog', { name: 'Output info' });
    await info.locator('dd').first().waitFor();
    await expect
      .poll(() => info.evaluate((el) => getComputedStyle(el).transform), { message: 'the info sheet has slid in' })
      .toMatch(/^(none|matrix\(1, 0, 0, 1, 0, 0\))$/);
    await saveScreenshot(page, 'canvas-info-small-picture');
    // The case at hand: the picture is drawn narrow.
    expect((await picture.boundingBox())!.width).toBeLessThan(200);
    expect(await info.locator('dd').count()).toBeGreaterThanOrEqual(3);
    expect(await brokenWords(page)).toEqual([]);
    // The sheet lies in the window.
    const box = (await info.boundingBox())!;
    expect(box.x).toBeGreaterThanOrEqual(0);
    expect(box.x + box.width).toBeLessThanOrEqual(1280);
  });
});
