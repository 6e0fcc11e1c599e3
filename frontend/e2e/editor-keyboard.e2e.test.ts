// The editor by keyboard alone: a pool item reached by Tab and placed by Enter, and a focused
// inspector slider that takes its own arrows while the playhead stays.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { makeVideo, solidPng } from './fixtureFiles';
import { saveScreenshot } from './harness';
import { studioLifecycle } from './studioLifecycle';
import { CLIENT_HEADERS } from '../shell/api/config';

const scratch = mkdtempSync(join(tmpdir(), 'editor-keyboard-'));
const video = makeVideo(join(scratch, 'clip.mp4'), 3, { sound: true });
const picture = join(scratch, 'still.png');
writeFileSync(picture, solidPng(64, 36, [40, 120, 200]));

const studio = studioLifecycle({ open: true, cleanUp: () => rmSync(scratch, { recursive: true, force: true }) });

const api = (path: string) => fetch(`http://localhost:8000/api/fiskarel${path}`, { headers: CLIENT_HEADERS }).then((r) => r.json());

interface SavedDocument {
  tracks: { id: string }[];
  clips: { id: string; type: string; trackIndex: number; startTime: number; linkedClipIds?: string[] }[];
}

/** The newest project's document as the server keeps it. */
async function savedDocument(): Promise<SavedDocument | undefined> {
  const { projects } = (await api('/projects')) as { projects: { id: string; updated_at: string }[] };
  const newest = [...projects].sort((a, b) => b.updated_at.localeCompare(a.updated_at))[0];
  const project = (await api(`/projects/${encodeURIComponent(newest.id)}`)) as { data?: SavedDocument; manifest?: SavedDocument };
  return project.manifest ?? project.data ?? undefined;
}

/** Each saved clip as its track, type, start and its links' tracks. */
async function savedLayout() {
  const doc = await savedDocument();
  if (!doc) return [];
  const trackOf = (id: string) => doc.tracks[doc.clips.find((c) => c.id === id)!.trackIndex]?.id;
  return doc.clips.map((c) => [doc.tracks[c.trackIndex].id, c.type, c.startTime, (c.linkedClipIds ?? []).map(trackOf)]);
}

async function openWithMedia(page: Page) {
  await page.getByTestId('open-editor').click();
  await page.getByRole('button', { name: '+ New Project' }).click();
  await page.getByTestId('editor-workspace').waitFor();
  await page.getByTestId('media-import-input').setInputFiles([video, picture]);
  await page.locator('[data-media^="clip"]').first().waitFor();
}

/** Moves the playhead by a press on the ruler (80 px a second). */
async function playheadTo(page: Page, seconds: number) {
  await page.getByTestId('timeline-ruler').click({ position: { x: seconds * 80, y: 12 } });
}

const timecode = (page: Page) => page.getByTestId('viewer-timecode').textContent();
const focusedMedia = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('data-media') ?? 'no pool item');

describe('the editor by keyboard', () => {
  it('Tab reaches a pool item and Enter places it at the playhead on V1, its sound on A1', async () => {
    const { page } = studio.browser;
    await openWithMedia(page);
    await playheadTo(page, 2);
    const at = await timecode(page);

    await page.getByPlaceholder('Search media...').focus();
    for (let presses = 0; presses < 12 && !(await focusedMedia(page)).startsWith('clip'); presses++) await page.keyboard.press('Tab');
    expect(await focusedMedia(page)).toMatch(/^clip/);
    await page.keyboard.press('Enter');
    await saveScreenshot(page, 'editor-placed-by-keyboard');

    await expect.poll(savedLayout, { message: 'the saved timeline holds the clip on V1 at 2 s and its sound on A1 beside it' }).toEqual([
      ['V1', 'video', 2, ['A1']],
      ['A1', 'audio', 2, ['V1']],
    ]);
    expect(await timecode(page)).toBe(at);

    // The next item, a still, by one more Tab.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab'); // past the "Images" group head
    expect(await focusedMedia(page)).toMatch(/^still/);
    await page.keyboard.press('Enter');
    await expect
      .poll(async () => (await savedLayout()).slice(2), { message: 'the still is on V1 at the playhead' })
      .toEqual([['V1', 'image', 2, []]]);
  });

  it('ArrowLeft on a focused Opacity slider lowers the opacity and leaves the playhead', async () => {
    const { page } = studio.browser;
    await openWithMedia(page);
    // Rows of 60 px from the track area's top: V2, V1, A1, A2.
    await page
      .locator('[data-media^="clip"]')
      .first()
      .dragTo(page.getByTestId('timeline-area'), { targetPosition: { x: 4, y: 90 } });
    await page.locator('[data-testid="timeline-clip"]').first().click();
    await page.getByRole('tab', { name: 'Inspector' }).click();
    await playheadTo(page, 1.5);
    const at = await timecode(page);

    const opacity = page.getByLabel('Opacity');
    await opacity.focus();
    for (let i = 0; i < 10; i++) await page.keyboard.press('ArrowLeft');
    await expect.poll(() => opacity.inputValue(), { message: 'ten steps down from 100 %' }).toBe('90');
    await page.keyboard.press('PageDown');
    await page.keyboard.press('Home');
    await expect.poll(() => opacity.inputValue(), { message: 'Home takes it to 0 %' }).toBe('0');
    expect(await timecode(page)).toBe(at);

    // Off the slider the arrows are the editor's again: ArrowLeft steps the playhead back.
    await opacity.blur();
    await page.keyboard.press('ArrowLeft');
    await expect.poll(() => timecode(page), { message: 'the playhead moved one frame back' }).not.toBe(at);
  });
});
