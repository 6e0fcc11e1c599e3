// The export form against the real render: the choices an export was started from are the
// form's after "Back to Edit", and MOV's quality choice is the ProRes profile the film is written in.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { makeVideo } from './fixtureFiles';
import { saveScreenshot } from './harness';
import { studioLifecycle } from './studioLifecycle';
import { BROWSER_TEST_MS, RENDER_MS } from '../test/deadlines';

const scratch = mkdtempSync(join(tmpdir(), 'editor-export-form-'));
const video = makeVideo(join(scratch, 'clip.mp4'), 2, { sound: true });

const studio = studioLifecycle({ open: true, cleanUp: () => rmSync(scratch, { recursive: true, force: true }) });

async function openWithClip(page: Page) {
  await page.getByTestId('open-editor').click();
  await page.getByRole('button', { name: '+ New Project' }).click();
  await page.getByTestId('editor-workspace').waitFor();
  await page.getByTestId('media-import-input').setInputFiles([video]);
  // Rows of 60 px from the track area's top: V2, V1, A1, A2.
  await page
    .locator('[data-media^="clip"]')
    .first()
    .dragTo(page.getByTestId('timeline-area'), { targetPosition: { x: 4, y: 90 } });
  await page.locator('[data-testid="timeline-clip"]').first().waitFor();
  await page.getByRole('tab', { name: 'Export' }).click();
}

async function exportAs(page: Page, name: string) {
  await page.getByLabel('Filename').fill(name);
  await page.getByRole('button', { name: 'Start Export' }).click();
  await page.getByText('Export complete!').waitFor({ timeout: RENDER_MS });
}

/** What ffprobe reads of the picture stream of an exported file. */
function probePicture(name: string) {
  const outputs = join(studio.server.dataDir, 'outputs');
  const file = readdirSync(outputs).find((f) => f === name);
  expect(file, `${name} is in the outputs folder`).toBeDefined();
  const probe = JSON.parse(
    execFileSync('ffprobe', [
      '-v',
      'error',
      '-select_streams',
      'v:0',
      '-show_entries',
      'stream=codec_name,profile,width,height,r_frame_rate',
      '-of',
      'json',
      join(outputs, file!),
    ]).toString(),
  ) as { streams: { codec_name: string; profile: string; width: number; height: number; r_frame_rate: string }[] };
  return probe.streams[0];
}

const chosen = (page: Page) =>
  Promise.all(
    ['Format', 'Resolution', 'FPS', 'Quality'].map((label) =>
      page.getByLabel(label).evaluate((s: HTMLSelectElement) => s.selectedOptions[0]?.textContent),
    ),
  );

describe('the export form', () => {
  it(
    'after an export and Back to Edit the form holds the choices it was started with',
    async () => {
      const { page } = studio.browser;
      await openWithClip(page);
      await page.getByLabel('Resolution').selectOption({ label: '1280x720 (HD)' });
      await page.getByLabel('FPS').selectOption('24');
      await page.getByLabel('Quality').selectOption({ label: 'Low (CRF 28)' });
      await exportAs(page, 'kept.mp4');
      expect(probePicture('kept.mp4')).toMatchObject({ codec_name: 'h264', width: 1280, height: 720, r_frame_rate: '24/1' });

      await page.getByRole('button', { name: 'Back to Edit' }).click();
      await page.getByRole('tab', { name: 'Export' }).click();
      expect(await chosen(page)).toEqual(['MP4 (H.264)', '1280x720 (HD)', '24', 'Low (CRF 28)']);
      expect(await page.getByLabel('Filename').inputValue()).toBe('kept.mp4');
    },
    BROWSER_TEST_MS + RENDER_MS,
  );

  it(
    'MOV offers the ProRes profiles, and the one chosen is the one written',
    async () => {
      const { page } = studio.browser;
      await openWithClip(page);
      await page.getByLabel('Format').selectOption('mov');
      const offered = await page.getByLabel('Quality').locator('option').allTextContents();
      expect(offered).toEqual(['ProRes 422 Proxy', 'ProRes 422 LT', 'ProRes 422', 'ProRes 422 HQ']);
      await page.getByLabel('Resolution').selectOption({ label: '1280x720 (HD)' });
      await page.getByLabel('Quality').selectOption({ label: 'ProRes 422 HQ' });
      await saveScreenshot(page, 'editor-export-prores');
      await exportAs(page, 'graded.mov');
      expect(probePicture('graded.mov')).toMatchObject({ codec_name: 'prores', profile: 'HQ', width: 1280, height: 720 });
    },
    BROWSER_TEST_MS + RENDER_MS,
  );
});
