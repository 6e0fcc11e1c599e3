import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { makeVideo, solidPng } from './fixtureFiles';
import { openStudio, recordPosts, saveScreenshot, waitForJob } from './harness';
import { studioLifecycle } from './studioLifecycle';

let scratch: string;
let clip: string;

const studio = studioLifecycle({
  pelmar: () => {
    scratch = mkdtempSync(join(tmpdir(), 'composers-animate-'));
    clip = makeVideo(join(scratch, 'street.mp4'), 2);
    return { stepSeconds: 0.02 };
  },
  cleanUp: () => rmSync(scratch, { recursive: true, force: true }),
});

async function openAnimate(page: Page) {
  await openStudio(page);
  await page.getByRole('button', { name: 'Animate', exact: true }).first().click();
  await page.getByTestId('animate-panel').waitFor();
}

const panel = (page: Page) => page.getByTestId('animate-panel');

describe('Animate composer in Chromium', () => {
  it('an uploaded picture becomes the first frame of a queued video job that completes', async () => {
    const { page } = studio.browser;
    const jobs = recordPosts(page, '/api/queue/video');
    const uploads = recordPosts(page, '/api/upload/image');
    await openAnimate(page);
    const generate = panel(page).getByRole('button', { name: /^Generate/ });
    await expect.poll(() => generate.isDisabled(), { message: 'Generate is disabled without a first frame' }).toBe(true);

    await page
      .getByTestId('file-first')
      .setInputFiles({ name: 'frame.png', mimeType: 'image/png', buffer: solidPng(64, 36, [40, 120, 200]) });
    await page.getByText('Image uploaded').waitFor();
    await expect
      .poll(() => page.getByTestId('frame-slot-first').locator('img').getAttribute('src'), {
        message: 'the first frame slot shows the uploaded picture',
      })
      .toMatch(/^blob:/);
    await panel(page).getByLabel('Video prompt').fill('the water ripples slowly');
    await panel(page).getByRole('button', { name: 'Dolly In' }).click();
    await panel(page).getByLabel('Video prompt').press('Control+Enter');
    await page.getByText('Video queued').waitFor();
    await saveScreenshot(page, 'animate-i2v-queued');

    expect(jobs).toHaveLength(1);
    expect(jobs[0].body).toEqual({
      source_image_id: uploads[0].answer?.upload_id,
      video_prompt: 'the water ripples slowly',
      camera_movement: 'dolly in',
      enhance: true,
      duration: 5,
      fps: 24,
      video_mode: 'fast',
    });
    await expect.poll(() => jobs[0].answer?.id, { message: 'the server has answered the video job with an id' }).toBeTruthy();
    const done = await waitForJob(String(jobs[0].answer!.id));
    expect(done.video_url).toMatch(/\.mp4$/);
    // The frame stays for the next job; the prompt is emptied.
    expect(await panel(page).getByLabel('Video prompt').inputValue()).toBe('');
    expect(await page.getByTestId('frame-slot-first').locator('img').count()).toBe(1);
  });

  it("a file that is not a picture is refused in the server's words, naming the file", async () => {
    const { page } = studio.browser;
    await openAnimate(page);
    await page
      .getByTestId('file-first')
      .setInputFiles({ name: 'notes.png', mimeType: 'image/png', buffer: Buffer.from('my shopping list') });
    await page.getByText('notes.png is not a picture the studio reads: PNG, JPEG, GIF or WebP', { exact: true }).waitFor();
    expect(await page.getByText(/Technical error/).count()).toBe(0);
    expect(await page.getByTestId('frame-slot-first').locator('img').count()).toBe(0);
  });

  it('one Escape closes one thing, and collapsing the panel keeps the prompt and the frame', async () => {
    const { page } = studio.browser;
    await openAnimate(page);
    await page
      .getByTestId('file-first')
      .setInputFiles({ name: 'frame.png', mimeType: 'image/png', buffer: solidPng(64, 36, [200, 90, 40]) });
    await page.getByText('Image uploaded').waitFor();
    await panel(page).getByLabel('Video prompt').fill('gulls over the pier');
    const collapsed = () => page.locator('aside[data-collapsed]').getAttribute('data-collapsed');
    const lastSlot = page.getByTestId('frame-slot-last');

    await lastSlot.click();
    await page.getByRole('menu').waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('menu').waitFor({ state: 'detached' });
    expect(await collapsed()).toBe('false');

    await lastSlot.click();
    await page.getByRole('menuitem', { name: 'Gallery' }).click();
    const picker = page.getByRole('dialog', { name: 'Select Last Frame' });
    await picker.waitFor();
    await page.keyboard.press('Escape');
    await picker.waitFor({ state: 'detached' });
    expect(await collapsed()).toBe('false');

    // With nothing open the next Escape collapses the panel, which stays mounted out of sight.
    await page.keyboard.press('Escape');
    await expect.poll(collapsed, { message: 'the panel is marked collapsed' }).toBe('true');
    await expect.poll(() => panel(page).isVisible(), { message: 'the collapsed panel is hidden' }).toBe(false);
    await page.getByRole('button', { name: 'Expand panel' }).click();
    await panel(page).waitFor({ state: 'visible' });
    expect(await panel(page).getByLabel('Video prompt').inputValue()).toBe('gulls over the pier');
    expect(await page.getByTestId('frame-slot-first').locator('img').getAttribute('src')).toMatch(/^blob:/);
  });

  it('a text-to-video job, then an edit of its result picked from the gallery', async () => {
    const { page } = studio.browser;
    const jobs = recordPosts(page, '/api/queue/video');
    const edits = recordPosts(page, '/api/lofte-edit/queue');
    await openAnimate(page);
    await panel(page).getByRole('tab', { name: 'Text' }).click();
    await panel(page).getByLabel('Aspect ratio').fill('5');
    await panel(page).getByLabel('Video prompt').fill('fog over a harbour');
    await panel(page)
      .getByRole('button', { name: /^Generate/ })
      .click();
    await page.getByText('Video queued').waitFor();
    expect(jobs[0].body).toMatchObject({ source_image_id: '', aspect_ratio: '1:1', video_prompt: 'fog over a harbour' });
    await expect.poll(() => jobs[0].answer?.id, { message: 'the server has answered the video job with an id' }).toBeTruthy();
    const done = await waitForJob(String(jobs[0].answer!.id));
    const filename = String(done.video_url).split('/').pop()!;

    await panel(page).getByRole('tab', { name: 'Edit' }).click();
    await panel(page).getByRole('button', { name: 'From Gallery' }).first().click();
    await page.getByRole('dialog', { name: 'Select Source Video' }).getByTitle(filename).click();
    await panel(page).getByText(filename).waitFor();
    await panel(page).getByLabel('Video prompt').fill('make it night');
    await panel(page)
      .getByRole('button', { name: /^Generate/ })
      .click();
    await page.getByText('Video edit queued').waitFor();
    expect(edits[0].body).toEqual({ video_path: `generations/${filename}`, prompt: 'make it night' });
    // The edit job reaches the queue through the event stream and runs to the end.
    await expect.poll(() => edits[0].answer?.id, { message: 'the server has answered the edit job with an id' }).toBeTruthy();
    await waitForJob(String(edits[0].answer!.id));
  });

  it('face swap: upload a video, detect faces on its frame, preview, and queue the swap', async () => {
    const { page } = studio.browser;
    const swaps = recordPosts(page, '/api/brisquel/face-swap/video');
    const previews = recordPosts(page, '/api/brisquel/face-swap');
    await openAnimate(page);
    await panel(page).getByRole('tab', { name: 'Face' }).click();
    const section = page.getByTestId('face-swap-section');
    await page.getByTestId('file-face-video').setInputFiles(clip);
    await page.getByText('Video uploaded').waitFor();
    const video = page.getByTestId('face-swap-video');
    await expect
      .poll(() => video.evaluate((v: HTMLVideoElement) => v.videoWidth), { message: 'the video has loaded at 320 px wide' })
      .toBe(320);
    await expect
      .poll(() => video.evaluate((v: HTMLVideoElement) => v.readyState >= 2), { message: 'the video has a frame to show' })
      .toBe(true);

    await section.getByRole('button', { name: 'Detect Faces on Frame' }).click();
    await section.getByText('2 faces found — select target:').waitFor();
    const preview = section.getByRole('button', { name: 'Preview Frame' });
    expect(await preview.isDisabled()).toBe(true);
    await section.getByAltText('Face 2').click();
    await page
      .getByTestId('file-face-source')
      .setInputFiles({ name: 'face.png', mimeType: 'image/png', buffer: solidPng(40, 40, [230, 180, 150]) });
    await section.getByAltText('Source face').waitFor();

    await preview.click();
    await expect
      .poll(() => section.getByAltText('Face swap preview').getAttribute('src'), { message: 'the face swap preview is shown' })
      .toMatch(/^data:image\/png;base64,/);
    expect(previews[0].body).toMatchObject({ target_face_index: 1, swap_all: false, backend: 'facefusion', model_key: 'accuracy' });
    expect(String(previews[0].body.target_image)).not.toContain('data:');
    await saveScreenshot(page, 'animate-face-preview');

    // Scrubbing drops the preview and shows the video again.
    await section.getByLabel('Frame position').fill('1');
    await expect.poll(() => section.getByAltText('Face swap preview').count(), { message: 'the face swap preview is gone' }).toBe(0);
    expect(await video.evaluate((v: HTMLVideoElement) => Math.round(v.currentTime))).toBe(1);

    await section.getByRole('button', { name: 'Swap Video' }).click();
    await expect.poll(() => swaps.length, { message: 'one face swap was sent' }).toBe(1);
    expect(swaps[0].body).toMatchObject({ target_face_index: 1, swap_all: false, video_path: expect.stringMatching(/^uploads\//) });
    const id = await expect
      .poll(() => swaps[0].answer?.id, { message: 'the server has answered the face swap with an id' })
      .toBeTruthy()
      .then(() => String(swaps[0].answer!.id));
    await waitForJob(id);
  });
});
