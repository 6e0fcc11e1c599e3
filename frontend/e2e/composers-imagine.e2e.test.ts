import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { writeCharacterLibrary } from './fixtureFiles';
import { openStudio, saveScreenshot, waitForJob } from './harness';
import { studioLifecycle } from './studioLifecycle';

const studio = studioLifecycle({
  pelmar: () => {
    const dataDir = mkdtempSync(join(tmpdir(), 'pelmar-composers-'));
    writeCharacterLibrary(dataDir, [
      { id: 'ch_fox', name: 'Red Fox' },
      { id: 'ch_mira', name: 'Mira Vale', handle: 'mira_v' },
    ]);
    return { dataDir, stepSeconds: 0.02 };
  },
});

/** Bodies of the image jobs the page posts, and the ids the server gave them. */
function recordImageJobs(page: Page) {
  const jobs: { body: Record<string, unknown>; id?: string }[] = [];
  page.on('request', (req) => {
    if (req.method() === 'POST' && req.url().endsWith('/api/queue/image')) jobs.push({ body: req.postDataJSON() });
  });
  page.on('response', async (res) => {
    if (res.request().method() === 'POST' && res.url().endsWith('/api/queue/image') && res.ok()) {
      const { id } = (await res.json()) as { id: string };
      const entry = jobs.find((j) => j.id === undefined);
      if (entry) entry.id = id;
    }
  });
  return jobs;
}

const editor = (page: Page) => page.getByTestId('free-editor');
const card = (page: Page, name: string) => page.getByTestId('character-strip').getByTitle(name, { exact: false });
const pressed = async (page: Page, name: string) => (await card(page, name).getAttribute('aria-pressed')) === 'true';
const pills = (page: Page) =>
  editor(page)
    .locator('[data-char-id]')
    .evaluateAll((els) => els.map((e) => e.getAttribute('data-char-id')));

async function generate(page: Page) {
  await page
    .getByTestId('imagine-panel')
    .getByRole('button', { name: /^Generate/ })
    .click();
}

describe('Imagine composer in Chromium', () => {
  it('mentions make pills; removing a pill by keyboard or "×" deselects its character; the job carries what is left', async () => {
    const { page } = studio.browser;
    const jobs = recordImageJobs(page);
    await openStudio(page);
    await card(page, 'Red Fox').waitFor();

    // Ctrl+N takes the keyboard to the prompt from anywhere in the studio.
    await page.keyboard.press('Control+n');
    await expect
      .poll(() => editor(page).evaluate((el) => el === document.activeElement), { message: 'the prompt editor has the focus' })
      .toBe(true);

    await editor(page).click();
    await page.keyboard.type('a portrait of @redfox');
    await page.keyboard.press('Space');
    expect(await pills(page)).toEqual(['ch_fox']);
    expect(await pressed(page, 'Red Fox')).toBe(true);

    // The name without a handle does not match a character that has one.
    await page.keyboard.type('with @miravale');
    await page.keyboard.press('Space');
    expect(await pills(page)).toEqual(['ch_fox']);
    await page.keyboard.type('and @mira_v');
    await page.keyboard.press('Space');
    expect(await pills(page)).toEqual(['ch_fox', 'ch_mira']);
    expect(await pressed(page, 'Mira Vale')).toBe(true);

    // Backspace over the space and then the pill: Mira leaves the selection.
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    expect(await pills(page)).toEqual(['ch_fox']);
    expect(await pressed(page, 'Mira Vale')).toBe(false);

    // A strip card appends a pill; its "×" takes the character out again.
    await card(page, 'Mira Vale').click();
    expect(await pills(page)).toEqual(['ch_fox', 'ch_mira']);
    await editor(page).locator('[data-char-id="ch_mira"] button').click();
    expect(await pressed(page, 'Mira Vale')).toBe(false);
    expect(await pressed(page, 'Red Fox')).toBe(true);
    await saveScreenshot(page, 'imagine-free-editor');

    // Builder and back keep the free editor's text and pills.
    await page.getByRole('button', { name: 'Builder' }).click();
    await page.getByRole('button', { name: 'Freeform' }).click();
    expect(await pills(page)).toEqual(['ch_fox']);
    await expect.poll(() => editor(page).textContent(), { message: 'the prompt editor holds the typed words' }).toContain('a portrait of');

    // Characters need Klein: the first press switches the model, the second queues.
    await generate(page);
    await page.getByText('Character references require Klein. Switched to Flux.2 - Klein (9B).').waitFor();
    expect(jobs).toHaveLength(0);
    await generate(page);
    await page.getByText('Added to queue').waitFor();
    expect(jobs).toHaveLength(1);
    expect(jobs[0].body).toMatchObject({ model: 'klein-9b', style: 'klein_default', character_ids: ['ch_fox'] });
    expect(String(jobs[0].body.prompt)).toMatch(/^a portrait of .*with @miravale and/);
    await expect.poll(() => pills(page), { message: 'no character pills are left' }).toEqual([]);
    expect(await pressed(page, 'Red Fox')).toBe(false);
    await expect.poll(() => jobs[0].id, { message: 'the server has answered the image job with an id' }).toBeTruthy();
    const done = await waitForJob(jobs[0].id!);
    expect(done.image_url).toMatch(/^\/api\/outputs\//);
  });

  it('the builder queues one job per Ctrl+Enter, and the job completes on the canvas', async () => {
    const { page } = studio.browser;
    const jobs = recordImageJobs(page);
    await openStudio(page);
    await page.getByRole('button', { name: 'Builder' }).click();
    await page.getByRole('button', { name: '[Subject]' }).click();
    await page.keyboard.type('a lighthouse at dusk');
    await page.keyboard.press('Control+Enter');
    await page.getByText('Added to queue').waitFor();
    await page.waitForTimeout(300);
    expect(jobs.map((j) => j.body.prompt)).toEqual(['a lighthouse at dusk']);
    await expect.poll(() => jobs[0].id, { message: 'the server has answered the image job with an id' }).toBeTruthy();
    await waitForJob(jobs[0].id!);
    // Empty again after the submit; Ctrl+Enter on an empty prompt queues nothing.
    await page.getByRole('button', { name: '[Subject]' }).click();
    await page.keyboard.press('Control+Enter');
    await page.waitForTimeout(300);
    expect(jobs).toHaveLength(1);
    await saveScreenshot(page, 'imagine-builder-done');
  });

  it('a seed typed past the largest one is kept to it, said so, and the queued job carries the seed shown', async () => {
    const { page } = studio.browser;
    const jobs = recordImageJobs(page);
    await openStudio(page);
    const seed = page.getByTestId('imagine-panel').getByLabel('Seed', { exact: true });
    await seed.pressSequentially('99999999999999999999999');
    expect(await seed.inputValue()).toBe('9007199254740991');
    await page.getByText('9007199254740991 is the largest seed').waitFor();
    await editor(page).click();
    await page.keyboard.type('a lighthouse at dusk');
    await generate(page);
    await page.getByText('Added to queue').waitFor();
    await expect.poll(() => jobs[0]?.id, { message: 'the server has answered the image job with an id' }).toBeTruthy();
    expect(jobs[0].body.seed).toBe(9007199254740991);
    const done = await waitForJob(jobs[0].id!);
    expect(done.seed).toBe(9007199254740991);
  });
});
