import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { openStudio, ORIGIN, recordPosts, saveScreenshot, toast } from './harness';
import { studioLifecycle } from './studioLifecycle';

const NO_CHOOSER = "No folder chooser is available on this desktop: type the folder's path and press Apply";

const studio = studioLifecycle({
  // No desktop for the server: its folder chooser answers that it has none, every time.
  pelmar: {
    env: {
      PELMAR_MISSING_MODELS: 'klein_9b,seedvr2,lora_film_grain,lora_ink',
      PELMAR_FAIL_DOWNLOADS: 'lora_ink',
      DISPLAY: '',
      WAYLAND_DISPLAY: '',
    },
  },
});

const dialog = (page: Page) => page.getByTestId('settings-dialog');
const catalogue = (page: Page) => page.getByTestId('catalogue');

async function openStyles(page: Page) {
  await openStudio(page);
  await page.getByRole('button', { name: 'Styles', exact: true }).first().click();
  await catalogue(page).locator('article').first().waitFor();
}

async function openSettings(page: Page) {
  await page.getByRole('button', { name: 'Settings', exact: true }).first().click();
  await dialog(page).waitFor();
}

describe('Styles view in Chromium', () => {
  it('searches, pages and opens a detail whose NSFW pictures stay blurred until revealed', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    // NSFW results are asked for through the settings dialog.
    await openSettings(page);
    await dialog(page).getByRole('switch', { name: 'Show NSFW results' }).click();
    await page.keyboard.press('Escape');
    await dialog(page).waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Styles', exact: true }).first().click();
    const cards = catalogue(page).locator('article');
    await cards.first().waitFor();
    const firstPage = await cards.count();
    await catalogue(page).getByRole('button', { name: 'Load More' }).click();
    await expect.poll(() => cards.count(), { message: 'Load More has added style cards' }).toBeGreaterThan(firstPage);
    await saveScreenshot(page, 'styles-view');

    const search = page.getByPlaceholder('Search styles...');
    await search.fill('glass');
    await search.press('Enter');
    await expect
      .poll(async () => (await cards.allTextContents()).every((text) => /glass/i.test(text)), {
        message: 'every card left matches the search',
      })
      .toBe(true);
    const nsfw = catalogue(page).locator('article:has(button[aria-label="Show NSFW content"])').first();
    await nsfw.waitFor();
    const filterOf = (img: ReturnType<Page['locator']>) => img.evaluate((el) => getComputedStyle(el).filter);
    expect(await filterOf(nsfw.locator('img'))).toContain('blur(18px)');
    await nsfw.locator('span').first().click();
    const detail = page.getByTestId('catalogue-detail');
    await detail.waitFor();
    const main = detail.locator('img').first();
    await expect
      .poll(() => main.evaluate((el) => (el as HTMLImageElement).complete), { message: "the detail's picture has loaded" })
      .toBe(true);
    expect(await filterOf(main)).toContain('blur(18px)');
    await saveScreenshot(page, 'styles-detail-nsfw');
    await detail.getByRole('button', { name: 'Show NSFW content' }).click();
    expect(await filterOf(main)).toBe('none');
    await page.keyboard.press('Escape');
    await detail.waitFor({ state: 'detached' });
  });

  it('downloads a style, uses it in Imagine in the same session, renames and removes it', async () => {
    const { page } = studio.browser;
    const jobs = recordPosts(page, '/api/queue/image');
    await openStyles(page);
    const card = catalogue(page).locator('article:not(:has(button[aria-label="Show NSFW content"]))').first();
    const name = (await card.getAttribute('aria-label'))!.trim();
    await card.getByRole('button', { name: 'Download' }).click();
    const download = page.getByRole('dialog', { name: 'Download Style' });
    await download.getByLabel('Strength').fill('1.5');
    await download.getByRole('button', { name: 'Download' }).click();
    await card.getByText('Installed').waitFor();
    const installed = page.getByTestId('installed-styles');
    const mine = installed.locator('article', { hasText: name });
    await mine.waitFor();
    const key = (await mine.getAttribute('data-style-key'))!;
    expect(key).toMatch(/^custom_/);

    // Imagine lists it at once, and a job queued with it carries its key.
    await page.getByRole('button', { name: 'Imagine', exact: true }).first().click();
    const picker = page.getByTestId('imagine-panel').locator(`[data-style-key="${key}"]`);
    await picker.getByRole('button').first().click();
    await page.getByRole('button', { name: 'Builder' }).click();
    await page.getByRole('button', { name: '[Subject]' }).click();
    await page.keyboard.type('a harbour at night');
    await page.keyboard.press('Control+Enter');
    await page.getByText('Added to queue').waitFor();
    await expect.poll(() => jobs.length, { message: 'the image job was sent' }).toBe(1);
    expect(jobs[0].body).toMatchObject({ style: key });

    // Renamed in place, by Enter, with one request.
    const renames = page.waitForRequest((req) => req.method() === 'PATCH' && req.url().endsWith(`/${key}/name`));
    let renameCount = 0;
    page.on('request', (req) => {
      if (req.method() === 'PATCH' && req.url().endsWith('/name')) renameCount += 1;
    });
    await page.getByRole('button', { name: 'Styles', exact: true }).first().click();
    const byKey = installed.locator(`[data-style-key="${key}"]`);
    await byKey.getByRole('button', { name: 'Rename' }).click();
    const field = byKey.getByLabel('Style name');
    await field.fill('Harbour Ink');
    await field.press('Enter');
    await renames;
    await installed.locator('article', { hasText: 'Harbour Ink' }).waitFor();
    await page.waitForTimeout(300);
    expect(renameCount).toBe(1);

    await installed.locator('article', { hasText: 'Harbour Ink' }).getByRole('button', { name: 'Remove' }).click();
    const removal = page.getByRole('dialog', { name: 'Remove Style' });
    await removal.getByRole('button', { name: 'Remove' }).click();
    await installed.locator(`[data-style-key="${key}"]`).waitFor({ state: 'detached' });
    await card.getByRole('button', { name: 'Download' }).waitFor();
    const left = await page.evaluate(async () => (await (await fetch('/api/civitai/installed')).json()) as { items: unknown[] });
    expect(left.items).toEqual([]);
  });
});

describe('settings dialog in Chromium', () => {
  it('language and theme follow at once and after a reload; defaults reach Imagine', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    await openSettings(page);
    const language = dialog(page).locator('select').first();
    await language.selectOption('de');
    await expect
      .poll(() => page.locator('[role="dialog"] h2').first().textContent(), { message: "the dialog's title has changed language" })
      .not.toBe('Settings');
    const germanTitle = await page.locator('[role="dialog"] h2').first().textContent();
    await dialog(page).getByRole('group').getByRole('button').nth(2).click();
    await expect
      .poll(() => page.evaluate(() => document.documentElement.getAttribute('data-theme')), { message: 'the page has turned light' })
      .toBe('light');
    await page.reload();
    await page.locator('header h1').waitFor();
    expect(await page.evaluate(() => document.documentElement.getAttribute('data-theme'))).toBe('light');
    await page.getByRole('button', { name: germanTitle!, exact: true }).first().click();
    await expect
      .poll(() => page.locator('[role="dialog"] h2').first().textContent(), { message: "the reopened dialog's title is in German" })
      .toBe(germanTitle);
    await dialog(page).locator('select').first().selectOption('en');
    await expect
      .poll(() => page.locator('[role="dialog"] h2').first().textContent(), { message: "the dialog's title is English again" })
      .toBe('Settings');
    await dialog(page).getByRole('button', { name: 'Dark' }).click();

    await dialog(page).getByLabel('Default Aspect Ratio').selectOption('1:1');
    expect(await page.evaluate(() => localStorage.getItem('pelmar.defaultAspectRatio'))).toBe('"1:1"');
  });

  it('saves the location, reports the chooser, saves the token without showing it back, checks components', async () => {
    const { page } = studio.browser;
    const folder = mkdtempSync(join(tmpdir(), 'pelmar-e2e-out-'));
    await openStudio(page);
    await openSettings(page);
    const location = dialog(page).getByLabel('Save Location');
    await expect.poll(() => location.inputValue(), { message: 'the save location is read from the server' }).not.toBe('');
    await location.fill(folder);
    await dialog(page).getByRole('button', { name: 'Apply' }).click();
    await expect
      .poll(() => dialog(page).getByRole('button', { name: 'Apply' }).isDisabled(), {
        message: 'Apply is disabled once the location is saved',
      })
      .toBe(true);
    const saved = await page.evaluate(async () => (await (await fetch('/api/settings')).json()) as { output_dir: string });
    expect(saved.output_dir).toBe(folder);

    // No desktop chooser here: the page shows the server's reason and keeps the typed folder.
    const chooser = page.waitForResponse((res) => res.url().endsWith('/api/settings/pick-folder'));
    await dialog(page).getByRole('button', { name: 'Browse' }).click();
    const answer = await chooser;
    expect(answer.status()).toBe(501);
    expect(((await answer.json()) as { detail: string }).detail).toBe(NO_CHOOSER);
    await dialog(page).getByRole('alert').filter({ hasText: NO_CHOOSER }).waitFor();
    expect(await location.inputValue()).toBe(folder);

    const secret = 'tok-e2e-0123456789';
    const bodies: string[] = [];
    page.on('response', async (res) => {
      if (res.url().includes('/api/')) bodies.push(await res.text().catch(() => ''));
    });
    const token = dialog(page).getByLabel('CivitAI API Token');
    await token.fill(secret);
    await dialog(page).getByRole('button', { name: 'Save', exact: true }).click();
    await expect
      .poll(() => token.getAttribute('placeholder'), { message: 'the token field says the token is saved' })
      .toBe('••••••••  (token saved)');
    expect(await token.inputValue()).toBe('');
    await page.keyboard.press('Escape');
    await openSettings(page);
    await expect
      .poll(() => dialog(page).getByLabel('CivitAI API Token').getAttribute('placeholder'), {
        message: 'the reopened dialog says the token is saved',
      })
      .toBe('••••••••  (token saved)');
    expect(await page.content()).not.toContain(secret);
    expect(bodies.some((body) => body.includes(secret))).toBe(false);

    await dialog(page).getByRole('button', { name: 'Check Components' }).click();
    await dialog(page).getByTestId('dependency-list').waitFor();
    expect(await dialog(page).getByTestId('dependency-list').locator('li').count()).toBeGreaterThan(0);
    await saveScreenshot(page, 'settings-dialog');
  });
});

describe('model inventory in Chromium', () => {
  it('downloads the missing models with progress, reports the failing one, and lists the inventory', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    await openSettings(page);
    await dialog(page).getByRole('button', { name: 'Check Components' }).click();
    const status = await page.evaluate(
      async () => (await (await fetch('/api/models/status')).json()) as { models: { installed: boolean }[] },
    );
    const missing = status.models.filter((model) => !model.installed).length;
    expect(missing).toBeGreaterThan(1);
    await dialog(page)
      .getByRole('button', { name: `Download ${missing} Missing Models` })
      .click();
    const progress = dialog(page).getByTestId('model-progress');
    await progress.getByText(`Downloading models: ${missing} / ${missing} complete (1 failed)`).waitFor();
    await progress.getByText('All downloads finished. Please restart the app to apply changes.').waitFor();
    await toast(page, 'Download failed: Ink Wash LoRA').waitFor();
    await toast(page, 'Downloaded: SeedVR2 Enhancer').waitFor();

    const inventory = dialog(page).getByTestId('model-inventory');
    await inventory.getByRole('button', { name: 'Expand' }).click();
    await inventory.getByText('Starter Pack').waitFor();
    // Each finished download read the list again: no Refresh needed to see them installed.
    const seedvr = inventory.locator('[data-model="seedvr2"] span').first();
    await expect
      .poll(() => seedvr.evaluate((el) => getComputedStyle(el).backgroundColor), { message: "the installed model's dot is green" })
      .toBe('rgb(74, 222, 128)');
    const ink = inventory.locator('[data-model="lora_ink"]');
    await ink.getByRole('button', { name: 'Get' }).click();
    // Its failure gives the row its button back, not "Downloading..." for good.
    await toast(page, 'Download failed: Ink Wash LoRA').waitFor();
    await expect.poll(() => ink.textContent(), { message: "the failed download's row offers Get again" }).toMatch(/Get$/);
    await inventory.scrollIntoViewIfNeeded();
    await saveScreenshot(page, 'model-inventory');

    // One Escape closes the credits only.
    await dialog(page).getByRole('button', { name: 'Acknowledgments & Thanks' }).click();
    await page.getByTestId('acknowledgements').waitFor();
    await page.keyboard.press('Escape');
    await page.getByTestId('acknowledgements').waitFor({ state: 'detached' });
    expect(await dialog(page).isVisible()).toBe(true);
    expect(page.url().startsWith(ORIGIN)).toBe(true);
  });
});
