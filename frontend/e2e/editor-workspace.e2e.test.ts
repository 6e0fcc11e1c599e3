import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { makeVideo, solidPng } from './fixtureFiles';
import { saveScreenshot } from './harness';
import { studioLifecycle } from './studioLifecycle';
import { BROWSER_TEST_MS, JOB_MS, RENDER_MS } from '../test/deadlines';
import { CLIENT_HEADERS } from '../shell/api/config';

const scratch = mkdtempSync(join(tmpdir(), 'editor-workspace-'));
const video = makeVideo(join(scratch, 'clip.mp4'), 4, { sound: true });
const picture = join(scratch, 'still.png');
writeFileSync(picture, solidPng(64, 36, [200, 60, 40]));

const studio = studioLifecycle({ open: true, cleanUp: () => rmSync(scratch, { recursive: true, force: true }) });

// 80 px/s; rows of 60 px from the area's top: V2, V1, A1, A2.
const V1_Y = 90;
const px = (seconds: number) => seconds * 80;

const clips = (page: Page) => page.locator('[data-testid="timeline-clip"]');

/** Where each clip is drawn: its left edge in the track area, in whole pixels. */
const drawnLefts = (clip: Locator) =>
  clip.evaluateAll((els) => els.map((e) => Math.round(e.getBoundingClientRect().left - e.parentElement!.getBoundingClientRect().left)));

async function openNewProject(page: Page) {
  await page.getByTestId('open-editor').click();
  await page.getByRole('button', { name: '+ New Project' }).click();
  await page.getByTestId('editor-workspace').waitFor();
}

async function importByButton(page: Page) {
  // What the server lists, not what the pool has drawn so far.
  const before = (
    (await (await fetch('http://localhost:8000/api/fiskarel/media', { headers: CLIENT_HEADERS })).json()) as { media: unknown[] }
  ).media.length;
  await page.getByTestId('media-import-input').setInputFiles([video, picture]);
  await expect.poll(() => page.locator('[data-media]').count(), { message: 'the pool lists both imported files' }).toBe(before + 2);
}

async function dragFromPool(page: Page, name: string, seconds: number) {
  const area = await page.getByTestId('timeline-area').boundingBox();
  await page
    .locator(`[data-media^="${name}"]`)
    .first()
    .dragTo(page.getByTestId('timeline-area'), { targetPosition: { x: px(seconds), y: V1_Y } });
  expect(area).not.toBeNull();
}

/** Drops a file from "the operating system" onto the timeline at a time of V1. */
async function dropFile(page: Page, path: string, type: string, seconds: number) {
  const bytes = [...readFileSync(path)];
  const name = path.split('/').pop()!;
  await page.evaluate(
    ({ bytes, name, type, x, y }) => {
      const area = document.querySelector('[data-testid="timeline-area"]')!;
      const rect = area.getBoundingClientRect();
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], name, { type }));
      const at = { clientX: rect.left + x, clientY: rect.top + y, bubbles: true, cancelable: true, dataTransfer: data };
      area.dispatchEvent(new DragEvent('dragover', at));
      area.dispatchEvent(new DragEvent('drop', at));
    },
    { bytes, name, type, x: px(seconds), y: V1_Y },
  );
}

async function clickArea(page: Page, seconds: number, y = V1_Y, modifiers: ('Shift' | 'Control')[] = []) {
  await page.getByTestId('timeline-area').click({ position: { x: px(seconds), y }, modifiers });
}

describe('editor workspace in Chromium', () => {
  it('opens from the header, imports, places, cuts, undoes and redoes', async () => {
    const { page } = studio.browser;
    await openNewProject(page);
    await expect
      .poll(() => page.locator('nav [aria-current="page"]').count(), { message: 'no rail entry is marked current in the editor' })
      .toBe(0);
    await saveScreenshot(page, 'editor-new-project');

    await importByButton(page);
    await dragFromPool(page, 'clip', 1);
    await expect.poll(() => clips(page).count(), { message: 'the clip and its linked sound are on the timeline' }).toBe(2); // the picture and its linked sound
    await dragFromPool(page, 'still', 6);
    await expect.poll(() => clips(page).count(), { message: 'the still is on the timeline beside the clip and its sound' }).toBe(3);

    // Blade from the keymap, cut inside the video.
    await page.keyboard.press('b');
    await expect(page.getByTitle('Blade (B)').getAttribute('aria-pressed')).resolves.toBe('true');
    await clickArea(page, 3);
    await expect.poll(() => clips(page).count(), { message: 'the blade has cut the clip and its sound in two' }).toBe(5);
    await page.keyboard.press('Control+z');
    await expect.poll(() => clips(page).count(), { message: 'undo has joined the cut again' }).toBe(3);
    await page.keyboard.press('Control+Shift+z');
    await expect.poll(() => clips(page).count(), { message: 'redo has cut again' }).toBe(5);
    await saveScreenshot(page, 'editor-after-cut');
  });

  it('trims, ripple-deletes, scrubs the viewer and colours a clip', async () => {
    const { page } = studio.browser;
    await openNewProject(page);
    await importByButton(page);
    await dragFromPool(page, 'clip', 0);
    await dragFromPool(page, 'still', 4);
    await expect.poll(() => clips(page).count(), { message: 'the clip, its sound and the still are on the timeline' }).toBe(3);
    const still = clips(page).filter({ hasText: 'still' });
    const left = async () => (await drawnLefts(still))[0];
    expect(await left()).toBe(px(4));

    // Trim the video's right end 1 s shorter, then ripple-delete the video: the still moves to 0.
    const box = (await page.getByTestId('timeline-area').boundingBox())!;
    await page.mouse.move(box.x + px(4) - 2, box.y + V1_Y);
    await page.mouse.down();
    await page.mouse.move(box.x + px(3.5), box.y + V1_Y, { steps: 4 });
    await page.mouse.move(box.x + px(3) - 2, box.y + V1_Y, { steps: 4 });
    await page.mouse.up();
    const video = page.locator('[data-testid="timeline-clip"]').first();
    await expect
      .poll(async () => (await video.getAttribute('style'))!.match(/width: ([\d.]+)px/)![1], { message: 'the trimmed video is 3 s wide' })
      .toBe(String(px(3)));
    await clickArea(page, 1);
    await page.keyboard.press('Delete');
    await expect.poll(() => clips(page).count(), { message: 'ripple delete has left the still alone' }).toBe(1);
    await expect.poll(left, { message: "the still has moved up to the gap's start" }).toBe(px(1));

    // The picture under the playhead follows a scrub of the ruler while paused.
    await page.keyboard.press('Control+z');
    await expect.poll(() => clips(page).count(), { message: 'undo has brought the video and its sound back' }).toBe(3);
    await page.getByTestId('timeline-ruler').click({ position: { x: px(2), y: 10 } });
    await expect
      .poll(() => page.getByTestId('viewer-timecode').textContent(), { message: "the viewer's timecode reads 2 s" })
      .toBe('00:00:02:00');
    await expect
      .poll(() => page.getByTestId('viewer-video').evaluate((v: HTMLVideoElement) => Math.round(v.currentTime * 10) / 10), {
        message: "the viewer's video stands at 2 s",
      })
      .toBe(2);
    // A drag along the ruler: once the pointer stops, the readout and the picture are the time under it.
    const ruler = (await page.getByTestId('timeline-ruler').boundingBox())!;
    await page.mouse.move(ruler.x + px(0.5), ruler.y + 10);
    await page.mouse.down();
    await page.mouse.move(ruler.x + px(2.5), ruler.y + 10, { steps: 20 });
    await page.mouse.up();
    await expect
      .poll(() => page.getByTestId('viewer-timecode').textContent(), { message: "the viewer's timecode reads 2.5 s" })
      .toBe('00:00:02:15');
    await expect
      .poll(
        () =>
          page.getByTestId('viewer-video').evaluate((v: HTMLVideoElement) => ({
            at: Math.round(v.currentTime * 10) / 10,
            seeking: v.seeking,
            shown: !v.hidden && getComputedStyle(v).visibility === 'visible',
          })),
        { message: "the viewer's video stands at 2.5 s, in sight" },
      )
      .toEqual({ at: 2.5, seeking: false, shown: true });

    // Colour in the inspector reaches the viewer's picture.
    await clickArea(page, 1);
    await page.getByRole('tab', { name: 'Inspector' }).click();
    await page.getByLabel('Brightness').fill('50');
    await expect
      .poll(() => page.getByTestId('viewer-video').evaluate((v) => getComputedStyle(v).filter), {
        message: "the viewer's picture has the brightness from the inspector",
      })
      .toContain('brightness(1.5)');
    await saveScreenshot(page, 'editor-inspector');
  });

  it('a dropped file is uploaded before its clip is placed; a refused one places nothing and says why', async () => {
    const { page } = studio.browser;
    await openNewProject(page);
    const listed = (
      (await (await fetch('http://localhost:8000/api/fiskarel/media', { headers: CLIENT_HEADERS })).json()) as { media: unknown[] }
    ).media.length;
    await dropFile(page, video, 'video/mp4', 1);
    await expect.poll(() => clips(page).count(), { message: 'the dropped file is placed with its sound' }).toBe(2);
    await expect.poll(() => page.locator('[data-media]').count(), { message: 'the pool lists the dropped file' }).toBe(listed + 1);
    const junk = join(scratch, 'notes.mp4');
    writeFileSync(junk, 'not a video');
    await dropFile(page, junk, 'video/mp4', 8);
    await page
      .getByText(/notes\.mp4/)
      .first()
      .waitFor();
    expect(await clips(page).count()).toBe(2);
  });

  it(
    'changes a shortcut and uses it, finds the project after a reload and renders it',
    async () => {
      const { page } = studio.browser;
      await openNewProject(page);
      await page.getByRole('tab', { name: 'Keys' }).click();
      await page.locator('[data-action="tools.blade"] button').first().click();
      await page.keyboard.press('q');
      await expect
        .poll(() => page.locator('[data-action="tools.blade"] button').first().textContent(), { message: "the blade's key reads q" })
        .toBe('q');
      await saveScreenshot(page, 'editor-keys');
      await page.locator('[data-testid="timeline"]').click({ position: { x: 5, y: 50 } });
      await page.keyboard.press('q');
      await expect(page.getByTitle('Blade (B)').getAttribute('aria-pressed')).resolves.toBe('true');

      await importByButton(page);
      await dragFromPool(page, 'clip', 0);
      await expect.poll(() => clips(page).count(), { message: 'the clip and its linked sound are on the timeline' }).toBe(2);
      await page.getByText(/^Saved /).waitFor();

      await page.reload();
      await page.getByTestId('open-editor').waitFor();
      if (await page.getByTestId('landing').isVisible()) await page.locator('[data-testid="landing"] button[data-mode="image"]').click();
      await page.getByTestId('open-editor').click();
      await page.getByRole('listitem', { name: 'Untitled' }).first().click(); // newest first: the one just saved
      await page.getByTestId('editor-workspace').waitFor();
      await expect.poll(() => clips(page).count(), { message: 'the reopened project has its clip and sound' }).toBe(2);

      await page.getByRole('tab', { name: 'Export' }).click();
      const download = page.waitForEvent('download');
      await page.getByRole('button', { name: 'Export FCPXML' }).click();
      const fcpxml = readFileSync(await (await download).path(), 'utf8');
      expect(fcpxml).toContain('<fcpxml version="1.11"');
      await page.getByRole('button', { name: 'Start Export' }).click();
      await page.getByText('Export complete!').waitFor({ timeout: RENDER_MS });
      await saveScreenshot(page, 'editor-exported');
      const outputs = join(studio.server.dataDir, 'outputs');
      const rendered = readdirSync(outputs).find((name) => name.startsWith('Untitled') && name.endsWith('.mp4'));
      expect(rendered).toBeDefined();
      const probe = JSON.parse(
        execFileSync('ffprobe', [
          '-v',
          'error',
          '-show_entries',
          'stream=codec_type:format=duration',
          '-of',
          'json',
          join(outputs, rendered!),
        ]).toString(),
      ) as { streams: { codec_type: string }[]; format: { duration: string } };
      expect(probe.streams.map((s) => s.codec_type)).toContain('video');
      expect(Number(probe.format.duration)).toBeCloseTo(4, 0);

      // Open File plays a film the page's player shows; of one it cannot show it says so.
      const player = page.locator('section[aria-label="Export"] video');
      await page.getByRole('button', { name: 'Open File' }).click();
      await expect
        .poll(() => player.evaluate((v: HTMLVideoElement) => v.videoWidth), { message: 'the H.264 film shows its picture' })
        .toBeGreaterThan(0);
      await page.getByRole('button', { name: 'Back to Edit' }).click();
      await page.getByRole('tab', { name: 'Export' }).click();
      await page.getByLabel('Format').selectOption('mov');
      await page.getByRole('button', { name: 'Start Export' }).click();
      await page.getByText('Export complete!').waitFor({ timeout: RENDER_MS });
      await page.getByRole('button', { name: 'Open File' }).click();
      await page
        .getByRole('alert')
        .filter({ hasText: /cannot play Untitled.*\.mov/ })
        .waitFor();
      expect(await player.count()).toBe(0);
    },
    // Two exports on top of the usual steps.
    BROWSER_TEST_MS + 2 * RENDER_MS,
  );

  it('adds a title and a transition, reorders in the storyboard strip', async () => {
    const { page } = studio.browser;
    await openNewProject(page);
    await importByButton(page);
    await dragFromPool(page, 'clip', 0);
    await dragFromPool(page, 'still', 6);
    await expect.poll(() => clips(page).count(), { message: 'the clip, its sound and the still are on the timeline' }).toBe(3);

    // The first title comes from the presets in the Inspector tab.
    await page.locator('[data-testid="timeline"]').click({ position: { x: 5, y: 50 } });
    await page.keyboard.press('Escape');
    await page.getByRole('tab', { name: 'Inspector' }).click();
    await page.getByTitle('Centered Title').click();
    // The new title is inspected: the Inspector tab turns into the selected Text tab.
    await expect
      .poll(() => page.getByRole('tab', { name: 'Text' }).getAttribute('aria-selected'), { message: 'the Text tab is selected' })
      .toBe('true');
    await page.getByLabel('Title text').fill('Opening');
    await expect
      .poll(() => page.getByTestId('viewer-title').textContent(), { message: "the viewer shows the title's text" })
      .toBe('Opening');

    // An outgoing dissolve on the video, from the inspector.
    await clickArea(page, 1);
    await page.getByLabel('Transition out').selectOption('cross-dissolve');
    await expect
      .poll(() => page.locator('[data-testid="timeline-clip"] [class*="transitionOut"]').count(), {
        message: 'the video has an outgoing dissolve',
      })
      .toBe(1);
    await saveScreenshot(page, 'editor-title-transition');

    // The strip lays V1 end to end: the still dropped before the video starts at 0.
    await page.getByTestId('editor-workspace').getByRole('button', { name: 'Storyboard', exact: true }).click();
    await page.locator('[data-strip-card^="still"]').dragTo(page.locator('[data-strip-card^="clip"]'));
    await saveScreenshot(page, 'editor-storyboard');
    await page.getByTestId('editor-workspace').getByRole('button', { name: 'Timeline', exact: true }).click();
    const still = clips(page).filter({ hasText: 'still' });
    await expect.poll(() => drawnLefts(still), { message: 'the still leads the strip from 0' }).toEqual([0]);
  });

  it('fills a gap with a generated clip and makes a retake', async () => {
    const { page } = studio.browser;
    await openNewProject(page);
    await importByButton(page);
    await dragFromPool(page, 'clip', 0);
    await dragFromPool(page, 'still', 8);
    await expect.poll(() => clips(page).count(), { message: 'the clip, its sound and the still are on the timeline' }).toBe(3);
    await page.getByTestId('timeline-area').click({ button: 'right', position: { x: px(6), y: V1_Y } });
    await page.getByRole('menuitem', { name: 'Fill Gap...' }).click();
    await page.getByPlaceholder('Describe what to generate for this gap...').fill('a quiet harbour at dawn');
    await page.getByRole('button', { name: 'Generate' }).click();
    await page.getByTestId('gap-modal').waitFor({ state: 'detached', timeout: JOB_MS });
    await expect.poll(() => clips(page).count(), { message: 'the generated clip fills the gap' }).toBeGreaterThan(3);
    await saveScreenshot(page, 'editor-gap-filled');

    // A retake works on the saved project: the filled gap's save comes first.
    await page.getByText(/^Saved /).waitFor();
    await clickArea(page, 1);
    await page.getByRole('tab', { name: 'Effects' }).click();
    await page.getByPlaceholder('Describe what to generate...').fill('the same shot, at night');
    await page.getByRole('button', { name: 'Regenerate' }).click();
    await expect
      .poll(() => page.locator('[data-testid="takes-panel"] img').count(), {
        message: 'the takes panel lists the first take and the retake',
        timeout: JOB_MS,
      })
      .toBe(2);
  });

  it('plays across a trimmed cut: the second clip starts from its own point in the source', async () => {
    const { page } = studio.browser;
    await openNewProject(page);
    await importByButton(page);
    await dragFromPool(page, 'clip', 0);
    await expect.poll(() => clips(page).count(), { message: 'the clip and its linked sound are on the timeline' }).toBe(2);
    // Cut at 2 s, then trim the right part's start to 3 s: it shows source 3 s there.
    await page.keyboard.press('b');
    await clickArea(page, 2);
    await expect.poll(() => clips(page).count(), { message: 'the blade has cut the clip and its sound in two' }).toBe(4);
    await page.keyboard.press('v');
    const box = (await page.getByTestId('timeline-area').boundingBox())!;
    await page.mouse.move(box.x + px(2) + 2, box.y + V1_Y);
    await page.mouse.down();
    await page.mouse.move(box.x + px(3) + 2, box.y + V1_Y, { steps: 5 });
    await page.mouse.up();
    await expect
      .poll(() => drawnLefts(clips(page).filter({ hasText: 'clip' })), { message: 'the trimmed clip stands at 3 s' })
      .toContain(px(3));

    // Looping, so a busy machine gets lap after lap to sample the clip while it plays.
    await page.getByRole('button', { name: 'Loop' }).click();
    await page.getByTestId('timeline-ruler').click({ position: { x: px(1.8), y: 10 } });
    await page.keyboard.press(' ');
    // Past the gap, inside the trimmed clip, while playing: the element stands at the source time.
    const sample = () =>
      page.evaluate(() => {
        const video = document.querySelector<HTMLVideoElement>('[data-testid="viewer-video"]');
        const [, , s, f] = (document.querySelector('[data-testid="viewer-timecode"]')?.textContent ?? '').split(':').map(Number);
        const playhead = s + f / 30;
        return video && !video.paused && playhead >= 3.2 && playhead < 3.9 ? video.currentTime : undefined;
      });
    let shown: number | undefined;
    await expect
      .poll(async () => (shown = await sample()), { message: 'a frame inside the trimmed clip was sampled while playing' })
      .toBeDefined();
    expect(shown).toBeGreaterThan(2.9);
    expect(shown).toBeLessThan(4);
    await page.keyboard.press(' ');
  });

  it('a reorder in the strip keeps each picture with its sound in the saved document', async () => {
    const { page } = studio.browser;
    await openNewProject(page);
    await importByButton(page);
    await dragFromPool(page, 'clip', 0);
    await dragFromPool(page, 'still', 6);
    await expect.poll(() => clips(page).count(), { message: 'the clip, its sound and the still are on the timeline' }).toBe(3);
    await page.getByTestId('editor-workspace').getByRole('button', { name: 'Storyboard', exact: true }).click();
    await page.locator('[data-strip-card^="still"]').dragTo(page.locator('[data-strip-card^="clip"]'));
    await page.getByTestId('editor-workspace').getByRole('button', { name: 'Timeline', exact: true }).click();
    await page.keyboard.press('Control+s');

    type Clip = { id: string; startTime: number; linkedClipIds?: string[]; sourcePath: string };
    // The list carries no documents: the newest project's document is read by its id.
    const saved = async () => {
      const api = 'http://localhost:8000/api/fiskarel/projects';
      const { projects } = (await (await fetch(api)).json()) as { projects: { id: string; updated_at: string }[] };
      const newest = projects.sort((a, b) => b.updated_at.localeCompare(a.updated_at))[0];
      const project = (await (await fetch(`${api}/${newest.id}`)).json()) as { data: { clips: Clip[] } | null };
      return project.data?.clips ?? [];
    };
    // The still now leads from 0, the video follows it, and its sound with it.
    await expect
      .poll(async () => (await saved()).filter((c) => c.startTime === 0).length, { message: 'the saved document has one clip at 0' })
      .toBe(1);
    const stored = await saved();
    const pairs = stored.filter((c) => c.linkedClipIds?.length);
    expect(pairs).toHaveLength(2);
    for (const c of pairs) expect(stored.find((o) => o.id === c.linkedClipIds![0])!.startTime).toBe(c.startTime);
    expect(pairs[0].startTime).toBeGreaterThan(0);
  });

  it('keys inside the Fill Gap dialog and the context menu leave the timeline alone', async () => {
    const { page } = studio.browser;
    await openNewProject(page);
    await importByButton(page);
    await dragFromPool(page, 'clip', 0);
    await dragFromPool(page, 'still', 8);
    await expect.poll(() => clips(page).count(), { message: 'the clip, its sound and the still are on the timeline' }).toBe(3);
    await clickArea(page, 1);
    const selected = () => page.locator('[data-testid="timeline-clip"][class*="clipSelected"]').count();
    await expect.poll(selected, { message: 'the clicked clip and its linked sound are selected' }).toBe(2);

    // Escape closes the menu and keeps the selection under it.
    await page.getByTestId('timeline-area').click({ button: 'right', position: { x: px(1), y: V1_Y } });
    await page.getByTestId('timeline-menu').waitFor();
    await page.keyboard.press('Escape');
    await page.getByTestId('timeline-menu').waitFor({ state: 'detached' });
    expect(await selected()).toBe(2);

    // Delete and Escape in the dialog: the dialog closes, the selected pair stays.
    await page.getByTestId('timeline-area').click({ button: 'right', position: { x: px(6), y: V1_Y } });
    await page.getByRole('menuitem', { name: 'Fill Gap...' }).click();
    await page.getByTestId('gap-modal').waitFor();
    await page.getByRole('button', { name: 'Image to Video' }).click();
    await page.keyboard.press('Delete');
    await page.keyboard.press('Escape');
    await page.getByTestId('gap-modal').waitFor({ state: 'detached' });
    expect(await clips(page).count()).toBe(3);
    expect(await selected()).toBe(2);
  });
});
