// Every dialog holds the keyboard at 1280×720: opened by the keyboard, it takes the focus;
// Tab and Shift+Tab go round inside it (never to the rail, the page below or a toast beside
// it); Escape closes it and the focus is back on the control that opened it.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { makeVideo, seedOutputs, solidPng, writeCharacterLibrary } from './fixtureFiles';
import { openStudio } from './harness';
import { studioLifecycle } from './studioLifecycle';

const scratch = mkdtempSync(join(tmpdir(), 'dialog-focus-'));
const studio = studioLifecycle({
  pelmar: () => {
    const dataDir = mkdtempSync(join(tmpdir(), 'pelmar-focus-e2e-'));
    seedOutputs(
      dataDir,
      Array.from({ length: 4 }, (_, i) => ({ filename: `f${i}.png`, type: 'image', mode: 'image', prompt: `seeded ${i}` })),
    );
    writeCharacterLibrary(dataDir, [{ id: 'c1', name: 'Mara' }]);
    return { dataDir, warmupSeconds: 0 };
  },
  viewport: { width: 1280, height: 720 },
  cleanUp: () => rmSync(scratch, { recursive: true, force: true }),
});

const rail = (page: Page, mode: string) => page.locator(`nav button[data-mode="${mode}"]`).first().click();

/** Presses `control` from the keyboard, as a person tabbing there would. */
async function pressFromKeyboard(control: Locator) {
  await control.focus();
  await control.press('Enter');
}

/** Where the focus is, when it is not inside `dialog`; null while it is. */
const focusOutside = (dialog: Locator) =>
  dialog.evaluate((box) => {
    const el = document.activeElement;
    if (el && box.contains(el)) return null;
    if (!el || el === document.body) return 'the page itself';
    const label = el.getAttribute('aria-label') ?? el.textContent?.trim().slice(0, 30);
    return `${el.tagName.toLowerCase()} "${label}"${el.closest('[data-testid="toasts"]') ? ' in a toast' : ''}${el.closest('nav') ? ' on the rail' : ''}`;
  });

async function checkHold(page: Page, dialog: Locator, opener: Locator) {
  await dialog.waitFor();
  await expect.poll(() => focusOutside(dialog), { message: 'the opened dialog has the focus' }).toBeNull();
  const escaped: string[] = [];
  for (const key of ['Tab', 'Shift+Tab']) {
    for (let i = 1; i <= 12; i++) {
      await page.keyboard.press(key);
      const where = await focusOutside(dialog);
      if (where) escaped.push(`after ${i} × ${key}: ${where}`);
    }
  }
  expect(escaped).toEqual([]);
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  await expect
    .poll(() => opener.evaluate((el) => el === document.activeElement), { message: 'the focus is back on the opener' })
    .toBe(true);
}

const CASES: [string, (page: Page) => Promise<[Locator, Locator]>][] = [
  [
    'Settings, opened from the rail',
    async (page) => {
      await openStudio(page);
      const opener = page.locator('nav button[aria-label="Settings"]');
      await pressFromKeyboard(opener);
      return [page.getByRole('dialog', { name: 'Settings' }), opener];
    },
  ],
  [
    "Animate's first-frame picker, beside an error toast",
    async (page) => {
      await openStudio(page);
      await rail(page, 'video');
      // A failed upload leaves a toast with a Dismiss button beside the picker.
      await page.route('**/api/upload/image', (route) => route.fulfill({ status: 500, body: '{"detail":"disk full"}' }));
      await page.getByTestId('file-first').setInputFiles({ name: 'f.png', mimeType: 'image/png', buffer: solidPng(8, 8, [1, 2, 3]) });
      await page.getByTestId('toasts').getByRole('button', { name: 'Dismiss' }).first().waitFor();
      const opener = page.locator('button[aria-label="Add first frame"]');
      await pressFromKeyboard(opener);
      await page.getByRole('menuitem', { name: 'Gallery' }).press('Enter');
      return [page.getByRole('dialog', { name: 'Select First Frame' }), opener];
    },
  ],
  [
    "Retexture's trim dialog, opened again from its trim row",
    async (page) => {
      await openStudio(page);
      await rail(page, 'velunt');
      const panel = page.getByTestId('retexture-panel');
      const clip = makeVideo(join(scratch, 'walk.mp4'), 4);
      await panel.getByTestId('retexture-file').setInputFiles({ name: 'walk.mp4', mimeType: 'video/mp4', buffer: readFileSync(clip) });
      const dialog = page.getByRole('dialog', { name: 'Trim Video' });
      await dialog.getByRole('button', { name: 'Confirm' }).click();
      await dialog.waitFor({ state: 'detached' });
      const opener = panel.getByTestId('trim-row').getByRole('button');
      await pressFromKeyboard(opener);
      return [dialog, opener];
    },
  ],
  [
    "a style's download dialog",
    async (page) => {
      await openStudio(page);
      await rail(page, 'styles');
      const opener = page.getByTestId('catalogue').getByRole('button', { name: 'Download' }).first();
      await pressFromKeyboard(opener);
      return [page.getByRole('dialog', { name: 'Download Style' }), opener];
    },
  ],
  [
    "the character library's delete confirmation",
    async (page) => {
      await openStudio(page);
      await rail(page, 'characters');
      const opener = page.getByRole('button', { name: 'Delete', exact: true }).first();
      await pressFromKeyboard(opener);
      return [page.getByRole('dialog', { name: 'Delete Character' }), opener];
    },
  ],
];

describe('dialogs hold the keyboard in Chromium', () => {
  it.each(CASES)('%s', async (_, open) => {
    const { page } = studio.browser;
    const [dialog, opener] = await open(page);
    await checkHold(page, dialog, opener);
  });
});
