// The ratio sliders at their far ends, and the Animate ratios beyond the server's old list,
// give outputs of that shape: pictures measured as the browser decodes them, clips by ffprobe.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { imageAspectRatios, videoAspectRatios, videoDurations } from '../composers/composerOptions';
import { solidPng } from './fixtureFiles';
import {
  launchBrowser,
  openStudio,
  probedSize,
  ORIGIN,
  recordPosts,
  saveScreenshot,
  startPelmar,
  waitForJob,
  type Browser,
  type Pelmar,
} from './harness';

let server: Pelmar;
let browser: Browser;

beforeAll(async () => {
  server = await startPelmar({ stepSeconds: 0.02 });
  browser = await launchBrowser();
  await openStudio(browser.page);
});
afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

function shapeOf(key: string): number {
  const [w, h] = key.split(':').map(Number);
  return w / h;
}

/** Within 3 %: sizes keep to whole blocks of pixels. */
function expectShape(size: [number, number], key: string) {
  expect(Math.abs(size[0] / size[1] / shapeOf(key) - 1), `${size.join('x')} for ${key}`).toBeLessThan(0.03);
}

async function decodedSize(page: Page, url: string): Promise<[number, number]> {
  return page.evaluate(async (src) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    return [img.naturalWidth, img.naturalHeight] as [number, number];
  }, `${ORIGIN}${url}`);
}

/** The id the server gave the n-th posted job; a refusal fails with the server's answer. */
async function answeredId(posts: ReturnType<typeof recordPosts>, n: number): Promise<string> {
  await expect.poll(() => posts[n]?.answer, { message: 'the server has answered the posted job' }).toBeTruthy();
  const answer = posts[n].answer!;
  expect(answer.id, `${JSON.stringify(posts[n].body)} answered ${JSON.stringify(answer)}`).toBeTruthy();
  return String(answer.id);
}

describe('aspect ratios in Chromium', () => {
  it('Imagine at each end of its slider makes a picture of that shape', async () => {
    const { page } = browser;
    const jobs = recordPosts(page, '/api/queue/image');
    const imagine = page.getByTestId('imagine-panel');
    const slider = imagine.getByLabel('Aspect ratio');
    const ends: [string, string][] = [
      ['Home', imageAspectRatios[0]],
      ['End', imageAspectRatios[imageAspectRatios.length - 1]],
    ];
    for (const [n, [key, ratio]] of ends.entries()) {
      await slider.focus();
      await page.keyboard.press(key);
      await page.getByTestId('free-editor').click();
      await page.keyboard.type(`a tower at the ${key} of the slider`);
      await imagine.getByRole('button', { name: /^Generate/ }).click();
      await expect.poll(() => jobs.length, { message: 'the picture job was sent' }).toBe(n + 1);
      expect(jobs[n].body.aspect_ratio).toBe(ratio);
      const done = await waitForJob(await answeredId(jobs, n));
      expectShape(await decodedSize(page, String(done.image_url)), ratio);
    }
    await saveScreenshot(page, 'ratios-imagine-ends');
  });

  it('Animate at 2:1, 1:2 and 9:21 makes clips of that shape; a portrait first frame makes a portrait clip', async () => {
    const { page } = browser;
    const jobs = recordPosts(page, '/api/queue/video');
    await page.getByRole('button', { name: 'Animate', exact: true }).first().click();
    const animate = page.getByTestId('animate-panel');
    await animate.getByLabel('Length').fill(String(videoDurations.indexOf(3)));

    await animate.getByRole('tab', { name: 'Text' }).click();
    const ratios = ['2:1', '1:2', '9:21'];
    for (const [n, ratio] of ratios.entries()) {
      expect(videoAspectRatios).toContain(ratio);
      await animate.getByLabel('Aspect ratio').fill(String(videoAspectRatios.indexOf(ratio)));
      await animate.getByLabel('Video prompt').fill(`waves in ${ratio}`);
      await animate.getByRole('button', { name: /^Generate/ }).click();
      await expect.poll(() => jobs.length, { message: 'the video job was sent' }).toBe(n + 1);
      expect(jobs[n].body).toMatchObject({ aspect_ratio: ratio, duration: 3 });
    }

    // Image to video sends no ratio: the clip follows the frame instead of cropping it wide.
    await animate.getByRole('tab', { name: 'Image' }).click();
    await page
      .getByTestId('file-first')
      .setInputFiles({ name: 'tall.png', mimeType: 'image/png', buffer: solidPng(360, 640, [200, 80, 40]) });
    await page.getByText('Image uploaded').waitFor();
    await animate.getByRole('button', { name: /^Generate/ }).click();
    await expect.poll(() => jobs.length, { message: 'the image-to-video job was sent after one per ratio' }).toBe(ratios.length + 1);
    expect(jobs[ratios.length].body.aspect_ratio).toBeUndefined();

    for (const [n, ratio] of [...ratios, '9:16'].entries()) {
      const done = await waitForJob(await answeredId(jobs, n));
      expectShape(probedSize(String(done.video_url)), ratio);
    }
    // The canvas follows the last job: finished, its bar is whole, not stuck at "Encoding".
    const bar = page.getByTestId('generation-progress').getByRole('progressbar');
    await expect.poll(() => bar.getAttribute('aria-valuenow'), { message: "the last job's progress bar is whole" }).toBe('100');
    await saveScreenshot(page, 'ratios-animate');
  });
});
