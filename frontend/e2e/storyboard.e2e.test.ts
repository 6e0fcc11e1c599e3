// The storyboard pipeline and the character library in Chromium against the real stand-in.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { solidPng } from './fixtureFiles';
import { ORIGIN, saveScreenshot } from './harness';
import { studioLifecycle } from './studioLifecycle';
import { JOB_MS, waitUntil } from '../test/deadlines';

const studio = studioLifecycle({ pelmar: { stepSeconds: 0.02, warmupSeconds: 0 }, open: true });

const LONG = { timeout: JOB_MS };
const stageIs = (page: Page, stage: string) => page.locator(`[data-stage="${stage}"]`).waitFor(LONG);
const button = (page: Page, name: string | RegExp) => page.getByRole('button', { name, exact: typeof name === 'string' }).first();

async function openMode(page: Page, name: string) {
  await page.getByRole('button', { name, exact: true }).first().click();
}

interface ServerShot {
  shot_number: number;
  image_prompt: string;
  image_url?: string | null;
  video_url?: string | null;
}

async function serverProject(id: string): Promise<{ stage: string; shots: ServerShot[] }> {
  return (await fetch(`${ORIGIN}/api/orbek/projects/${encodeURIComponent(id)}`)).json();
}

async function onlyProjectId(): Promise<string> {
  const { projects } = (await (await fetch(`${ORIGIN}/api/orbek/projects`)).json()) as { projects: { id: string; mode: string }[] };
  return projects[0].id;
}

async function videoSrc(page: Page, n: number) {
  return page.locator(`[data-shot="${n}"] video`).first().getAttribute('src');
}

describe('storyboard in Chromium', () => {
  it('runs an AI project from concept to final review, survives a reload and downloads as a zip', async () => {
    const { page } = studio.browser;
    await openMode(page, 'Storyboard');
    await button(page, /New AI Project/).click();
    await stageIs(page, 'concept');
    await page.getByPlaceholder(/Describe your concept/).fill('A lighthouse keeper who befriends a storm.');
    // With characters on, the project starts on the model they need: Continue is open at once.
    await page.getByText('Characters need Flux.2 - Klein (9B), so it is chosen.').waitFor(LONG);
    await expect
      .poll(() => button(page, 'Continue').isDisabled(), { message: "Continue is open with the characters' model chosen" })
      .toBe(false);
    await saveScreenshot(page, 'storyboard-concept');
    await button(page, 'Continue').click();

    await stageIs(page, 'duration');
    await page.locator('[data-stage="duration"] button[aria-pressed]').first().click();
    await saveScreenshot(page, 'storyboard-duration');
    await button(page, 'Continue').click();
    await stageIs(page, 'characters');
    // No synopsis yet: nothing to break down, so no footer.
    expect(await page.getByText('Continue to Breakdown').count()).toBe(0);
    await button(page, 'Generate Synopses').click();

    await stageIs(page, 'synopses');
    await page.locator('[data-synopsis="0"]').click();
    await saveScreenshot(page, 'storyboard-synopses');
    await button(page, 'Continue').click();
    await stageIs(page, 'style');
    await saveScreenshot(page, 'storyboard-style');
    await button(page, 'Confirm Style').click();

    // The synopsis names characters the library lacks: the wizard makes each in turn.
    await stageIs(page, 'characters');
    const wizard = page.locator('[data-wizard="synopsis"]');
    await wizard.waitFor(LONG);
    await button(page, 'Approve & Generate Angles').waitFor(LONG);
    await saveScreenshot(page, 'storyboard-wizard');
    await button(page, 'Approve & Generate Angles').click();
    await button(page, /Approve & (Next Character|Finish)/).waitFor(LONG);
    await button(page, /Approve & (Next Character|Finish)/).click();
    await waitUntil(
      'the character wizard has closed, its remaining steps skipped',
      async () => {
        if (!(await wizard.isVisible())) return true;
        const skip = button(page, 'Skip');
        if (await skip.isVisible()) await skip.click();
        return undefined;
      },
      JOB_MS,
    );
    await button(page, 'Continue to Breakdown').waitFor(LONG);
    await saveScreenshot(page, 'storyboard-characters');
    await button(page, 'Continue to Breakdown').click();

    await stageIs(page, 'storyboard');
    const id = await onlyProjectId();
    await expect
      .poll(async () => (await serverProject(id)).stage, { ...LONG, message: 'the server has the project on the storyboard stage' })
      .toBe('storyboard');

    // A reload mid-pipeline lands on the same stage.
    await page.reload();
    const landing = page.locator('[data-testid="landing"] button[data-mode="orbek"]');
    await Promise.race([landing.waitFor(LONG), page.getByRole('button', { name: 'Storyboard', exact: true }).first().waitFor(LONG)]);
    if (await landing.isVisible()) await landing.click();
    else await openMode(page, 'Storyboard');
    await page.locator(`[data-project="${id}"]`).click();
    await stageIs(page, 'storyboard');

    const shots = page.locator('[data-shot]');
    const count = await shots.count();
    expect(count).toBeGreaterThan(0);
    await button(page, /Generate All Images/).click();
    await expect.poll(() => page.locator('[data-shot] img').count(), { ...LONG, message: 'every shot has its picture' }).toBe(count);
    await button(page, 'Regenerate All Images').waitFor(LONG);
    await saveScreenshot(page, 'storyboard-shots');
    await button(page, 'Generate Motion Prompts').click();

    await stageIs(page, 'motion-prompts');
    await page.getByText(`${count} / ${count} prompts ready`).waitFor(LONG);
    await saveScreenshot(page, 'storyboard-motion');
    await button(page, 'Generate All Videos').click();
    await stageIs(page, 'video-generation');
    await expect.poll(() => page.locator('[data-shot] video').count(), { ...LONG, message: 'every shot has its video' }).toBe(count);
    await button(page, 'Review Final Cut').waitFor(LONG);

    // A second take of shot 1, then the first one restored.
    const first = await videoSrc(page, 1);
    await page.locator('[data-shot="1"]').getByRole('button', { name: 'Regenerate', exact: true }).click();
    await expect.poll(() => videoSrc(page, 1), { ...LONG, message: 'shot 1 shows its new take' }).not.toBe(first);
    await page
      .locator('[data-shot="1"]')
      .getByTitle(/previous takes?$/)
      .click();
    await page.locator('[data-shot="1"]').getByTitle('Restore this take').last().click();
    await expect.poll(() => videoSrc(page, 1), { ...LONG, message: 'shot 1 shows the restored take' }).toBe(first);
    await saveScreenshot(page, 'storyboard-videos');

    await button(page, 'Review Final Cut').waitFor(LONG);
    await button(page, 'Review Final Cut').click();
    await stageIs(page, 'final-review');
    await saveScreenshot(page, 'storyboard-review');
    const href = await page.getByText('Download Project').getAttribute('href');
    const zip = Buffer.from(await (await fetch(href!)).arrayBuffer());
    const dir = mkdtempSync(join(tmpdir(), 'storyboard-zip-'));
    writeFileSync(join(dir, 'p.zip'), zip);
    const names = execFileSync(
      'python3',
      ['-c', 'import sys,zipfile; print("\\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))', join(dir, 'p.zip')],
      {
        encoding: 'utf8',
      },
    ).split('\n');
    expect(names.filter((n) => n.endsWith('.png')).length).toBeGreaterThanOrEqual(count);
    expect(names.filter((n) => n.endsWith('.mp4')).length).toBeGreaterThanOrEqual(count);
  });

  it('keeps a pending prompt on its shot while shots are added, reordered and deleted', async () => {
    const { page } = studio.browser;
    await openMode(page, 'Storyboard');
    await button(page, /Manual Project/).click();
    await stageIs(page, 'style');
    await page.getByPlaceholder('Search styles...').waitFor();
    await page.locator('[data-style]').first().click();
    await button(page, 'Confirm Style').click();
    await stageIs(page, 'characters');
    await button(page, 'Continue to Breakdown').click();
    await stageIs(page, 'storyboard');
    for (let i = 0; i < 3; i++) await button(page, /Add Frame/).click();
    await expect.poll(() => page.locator('[data-shot]').count(), { message: 'the three added frames are shown' }).toBe(3);

    const third = page.locator('[data-shot="3"]');
    await third.getByRole('button', { name: 'Edit', exact: true }).click();
    await third.locator('textarea').fill('the typed prompt');
    await third.getByRole('button', { name: 'Save', exact: true }).click();
    // Within the save delay: shot 3 to the front, then the old shot 1 (now 2) deleted.
    await third.dragTo(page.locator('[data-shot="1"]'));
    await expect
      .poll(() => page.locator('[data-shot="1"]').textContent(), { message: 'the typed prompt moved to shot 1' })
      .toContain('the typed prompt');
    await page.locator('[data-shot="2"]').hover();
    await page.locator('[data-shot="2"]').getByTitle('Delete shot').click();
    await expect.poll(() => page.locator('[data-shot]').count(), { message: 'one shot is deleted' }).toBe(2);
    await saveScreenshot(page, 'storyboard-manual');

    const storedPrompts = async () => {
      const { projects } = (await (await fetch(`${ORIGIN}/api/orbek/projects`)).json()) as { projects: { id: string; mode: string }[] };
      const manual = projects.find((p) => p.mode === 'manual');
      return manual && (await serverProject(manual.id)).shots.map((s) => s.image_prompt);
    };
    await expect.poll(storedPrompts, { message: 'the delayed save reaches the server' }).toEqual(['the typed prompt', '']);
  });

  it('creates, edits, generates and deletes characters, and Imagine offers the new one', async () => {
    const { page } = studio.browser;
    await openMode(page, 'Characters');
    await button(page, '+ New Character').click();
    await page.getByLabel('Name', { exact: true }).fill('Night Owl');
    expect(await page.getByLabel('@handle').inputValue()).toBe('nightowl');
    await page.getByPlaceholder(/Detailed visual appearance/).fill('A tall courier in a grey coat.');
    await page.getByLabel('Tags', { exact: true }).fill('villain,');
    await button(page, 'Create Character').click();
    const card = page.locator('[data-character="Night Owl"]');
    await card.waitFor();

    await card.getByText('villain').click();
    await card.getByPlaceholder('add tag…').fill('hero');
    await card.getByPlaceholder('add tag…').press('Enter');
    await card.getByRole('button', { name: 'Save', exact: true }).click();
    await card.getByText('hero').waitFor();
    await card.getByText('A tall courier in a grey coat.').dblclick();
    await card.getByLabel('Description').fill('A tall courier in a red coat.');
    await card.getByRole('button', { name: 'Save', exact: true }).click();
    await card.getByText('A tall courier in a red coat.').waitFor();
    await card.getByRole('button', { name: 'Generate Refs' }).click();
    await expect
      .poll(() => card.locator('[data-slot] img').count(), { ...LONG, message: 'the character has its reference pictures' })
      .toBeGreaterThanOrEqual(4);
    await saveScreenshot(page, 'characters-library');

    // From a photo: the server describes it, the review approves it, the angles follow.
    await button(page, '+ New Character').click();
    await page.getByLabel('Photo').setInputFiles({ name: 'me.png', mimeType: 'image/png', buffer: solidPng(96, 128, [180, 120, 90]) });
    await page.getByLabel('Name', { exact: true }).fill('Photo Person');
    await page.getByText('Select the reference angle before creating the character').waitFor();
    await page.getByRole('button', { name: 'Front', exact: true }).click();
    await button(page, 'Create from Photo').click();
    await page.locator('[data-wizard="upload"] textarea').waitFor(LONG);
    await saveScreenshot(page, 'characters-upload-review');
    await button(page, 'Approve & Generate Angles').click();
    const photoCard = page.locator('[data-character="Photo Person"]');
    await photoCard.waitFor(LONG);
    await expect
      .poll(() => photoCard.locator('[data-slot] img').count(), { ...LONG, message: 'the photo character has its angles' })
      .toBeGreaterThanOrEqual(4);

    await photoCard.getByRole('button', { name: 'Delete', exact: true }).click();
    await page.getByRole('dialog', { name: 'Delete Character' }).getByRole('button', { name: 'Delete' }).click();
    await photoCard.waitFor({ state: 'detached' });

    await openMode(page, 'Imagine');
    await page.locator('img[alt="Night Owl"]').first().waitFor(LONG);
  });
});
