// Every retouch tool in Chromium against the stand-in, each leaving a screenshot: fill,
// wand and smart select, crop, copy and paste an overlay, tone Apply, film look, resize,
// background removal, reframe, face swap, and an "@" mention of a character.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { solidPng, writeCharacterLibrary } from './fixtureFiles';
import { saveScreenshot, submitImageJob } from './harness';
import { differingValues } from './pictures';
import { changes, shownPicture, shownSize } from './retouchPage';
import { studioLifecycle } from './studioLifecycle';

const studio = studioLifecycle({
  pelmar: () => {
    const dataDir = mkdtempSync(join(tmpdir(), 'pelmar-retouch-e2e-'));
    writeCharacterLibrary(dataDir, [{ id: 'c1', name: 'Alice', handle: 'alice' }]);
    return { dataDir, stepSeconds: 0.05, warmupSeconds: 0 };
  },
  open: true,
});

const tool = (page: Page, title: string) => page.getByTestId('retouch-panel').getByRole('button', { name: title, exact: true }).click();
const context = (page: Page, key: string) => page.getByTestId(`retouch-context-${key}`);
const size = shownSize;

async function clickCanvas(page: Page, fx: number, fy: number, modifiers: ('Shift' | 'Alt')[] = []) {
  const box = (await page.getByTestId('retouch-image').boundingBox())!;
  for (const key of modifiers) await page.keyboard.down(key);
  await page.mouse.click(box.x + box.width * fx, box.y + box.height * fy);
  for (const key of modifiers) await page.keyboard.up(key);
}

async function openPicture(page: Page) {
  await submitImageJob(page, 'a portrait in a garden');
  await page.getByAltText('Generated output').waitFor({ state: 'visible' });
  await page.getByTestId('output-canvas').getByRole('button', { name: 'Retouch' }).click();
  await page.getByTestId('retouch-panel').getByRole('button', { name: 'Download', exact: true }).waitFor();
  await expect.poll(() => size(page), { message: 'the picture has reached the Retouch canvas' }).not.toEqual([0, 0]);
}

describe('retouch tools in Chromium', () => {
  it('fill, wand, smart select, crop, copy and paste, tone, film look and resize', async () => {
    const { page } = studio.browser;
    await openPicture(page);

    await tool(page, 'Fill');
    await changes(page, () => clickCanvas(page, 0.1, 0.1));
    await saveScreenshot(page, 'retouch-tool-fill');

    await tool(page, 'Magic Wand');
    await clickCanvas(page, 0.1, 0.1);
    await page.getByTestId('retouch-selection-tint').waitFor();
    await context(page, 'select-wand').getByRole('button', { name: 'Clear Selection' }).waitFor();
    await saveScreenshot(page, 'retouch-tool-wand');

    await tool(page, 'Smart Select');
    await clickCanvas(page, 0.5, 0.5);
    await expect
      .poll(() => page.getByTestId('retouch-selection-tint').getAttribute('src'), {
        message: 'the smart selection is tinted on the picture',
      })
      .toMatch(/^data:image\/png/);
    await clickCanvas(page, 0.2, 0.8, ['Shift']);
    await saveScreenshot(page, 'retouch-tool-smart-select');

    await tool(page, 'Select Rect');
    // Copied from the foot of the picture: pastes land near its top, where the fill may have
    // left one colour, and a paste of that same colour would change nothing.
    const box = (await page.getByTestId('retouch-image').boundingBox())!;
    await page.mouse.move(box.x + 20, box.y + box.height - 100);
    await page.mouse.down();
    await page.mouse.move(box.x + 120, box.y + box.height - 20, { steps: 4 });
    await page.mouse.up();
    await context(page, 'select-rect').getByRole('button', { name: 'Copy' }).click();
    await page.getByTestId('retouch-canvas').click({ position: { x: 2, y: 2 } });
    await page.keyboard.press('Control+v');
    await page.keyboard.press('Control+v');
    await expect.poll(() => page.getByTestId('floating-overlay').count(), { message: 'both pasted overlays are floating' }).toBe(2);
    await saveScreenshot(page, 'retouch-tool-overlays');
    await changes(page, () => page.getByRole('button', { name: 'Apply All (2)' }).click());
    await expect.poll(() => page.getByTestId('floating-overlay').count(), { message: 'Apply All has merged the overlays' }).toBe(0);

    const [w, h] = await size(page);
    await tool(page, 'Crop');
    await context(page, 'crop').getByRole('button', { name: '1:1' }).click();
    await saveScreenshot(page, 'retouch-tool-crop');
    await changes(page, () => context(page, 'crop').getByRole('button', { name: 'Apply' }).click());
    const side = Math.min(w, h);
    expect(await size(page)).toEqual([side, side]);

    await tool(page, 'Adjust');
    await page.getByRole('slider', { name: 'Brightness' }).fill('40');
    await saveScreenshot(page, 'retouch-tool-adjust');
    await changes(page, () => context(page, 'adjust').getByRole('button', { name: 'Apply', exact: true }).click());
    expect(await page.getByRole('slider', { name: 'Brightness' }).inputValue()).toBe('0');

    await page.getByRole('button', { name: /Film Enhancement/ }).click();
    await changes(page, () => page.getByRole('slider', { name: 'Vignette' }).fill('80'));
    await saveScreenshot(page, 'retouch-tool-film');

    await tool(page, 'Resize');
    await context(page, 'resize').getByRole('button', { name: 'Resize...' }).click();
    await page.getByRole('button', { name: '50%', exact: true }).click();
    await changes(page, () => page.getByRole('dialog').getByRole('button', { name: 'Apply' }).click());
    expect(await size(page)).toEqual([Math.round(side / 2), Math.round(side / 2)]);

    // Undo walks back through all of them, redo forward again.
    const last = await shownPicture(page);
    for (let i = 0; i < 4; i++) await page.keyboard.press('Control+z');
    // Back before the crop.
    await expect.poll(() => size(page), { message: 'four undos show the picture before the crop' }).toEqual([w, h]);
    for (let i = 0; i < 4; i++) await page.keyboard.press('Control+y');
    await expect
      .poll(async () => differingValues(await shownPicture(page), last), { message: 'four redos show the resized picture again' })
      .toBe(0);
  });

  it('background removal, reframe, face swap and an @ mention', async () => {
    const { page } = studio.browser;
    await openPicture(page);

    await tool(page, 'Remove BG');
    await changes(page, () => context(page, 'remove-bg').getByRole('button', { name: 'Remove Background' }).click());
    await saveScreenshot(page, 'retouch-tool-remove-bg');

    await tool(page, 'Reframe');
    await page.getByTestId('reframe-bar').getByRole('button', { name: '16:9', exact: true }).click();
    await page.getByTestId('reframe-frame').waitFor();
    await saveScreenshot(page, 'retouch-tool-reframe');
    await changes(page, () => page.getByTestId('reframe-bar').getByRole('button', { name: 'Reframe', exact: true }).click());
    expect(await size(page)).toEqual([1280, 720]);
    expect(await page.getByTestId('reframe-bar').count()).toBe(0);

    await tool(page, 'Face Swap');
    await context(page, 'face-swap').getByRole('button', { name: 'Detect Faces' }).click();
    const found = context(page, 'face-swap').getByText(/found — select target:|No faces detected/);
    await found.waitFor();
    if (/found/.test((await found.textContent()) ?? '')) {
      await context(page, 'face-swap')
        .getByRole('button', { name: /^Face 1/ })
        .click();
      await page
        .getByTestId('file-retouch-face-source')
        .setInputFiles({ name: 'face.png', mimeType: 'image/png', buffer: solidPng(64, 64, [220, 170, 140]) });
      await context(page, 'face-swap').getByAltText('Source face').waitFor();
      await changes(page, () => context(page, 'face-swap').getByRole('button', { name: 'Swap' }).click());
    }
    await saveScreenshot(page, 'retouch-tool-face-swap');

    const field = page.getByTestId('retouch-instruction');
    await field.fill('');
    await field.pressSequentially('put @al');
    await page.getByRole('option', { name: /Alice/ }).waitFor();
    await saveScreenshot(page, 'retouch-mention');
    await page.keyboard.press('Enter');
    await expect.poll(() => field.inputValue(), { message: 'the mention is replaced by the reference' }).toBe('put ');
    await page.getByAltText('Reference 1').waitFor();
    expect(await page.getByRole('button', { name: 'Apply', exact: true }).count()).toBeGreaterThan(0);
  });
});
