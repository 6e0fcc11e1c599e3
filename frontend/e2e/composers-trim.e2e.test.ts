import { readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { makeVideo } from './fixtureFiles';
import { serveFixturePage, type FixturePage } from './fixturePage';
import { CONDITION_MS } from '../test/deadlines';
import { launchBrowser, saveScreenshot, startPelmar, type Browser, type Pelmar } from './harness';

// The trim dialog is used by panels built later; here it runs alone, over a video uploaded
// to the stand-in, in a small page built from e2e/fixtures/trim.
let server: Pelmar;
let browser: Browser;
let scratch: string;
let fixture: FixturePage;
let videoUrl: string;

beforeAll(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'composers-trim-'));
  fixture = await serveFixturePage('trim');

  server = await startPelmar();
  const form = new FormData();
  form.append('file', new Blob([readFileSync(makeVideo(join(scratch, 'clip.mp4'), 8))], { type: 'video/mp4' }), 'clip.mp4');
  const res = await fetch('http://localhost:8000/api/upload/video', { method: 'POST', body: form });
  const { filename } = (await res.json()) as { filename: string };
  videoUrl = `http://localhost:8000/api/outputs/${filename}`;
});
afterAll(async () => {
  await server?.stop();
  await fixture?.close();
  rmSync(scratch, { recursive: true, force: true });
});
beforeEach(async () => {
  browser = await launchBrowser({ width: 1100, height: 800 });
});
afterEach(async () => {
  await browser?.close();
});

async function openTrim(page: Page, min = 3) {
  await page.goto(`${fixture.origin}/?video=${encodeURIComponent(videoUrl)}&duration=8&min=${min}`);
  const video = page.locator('video');
  await expect
    .poll(() => video.evaluate((v: HTMLVideoElement) => v.readyState >= 1), { message: 'the video has loaded its length' })
    .toBe(true);
  // Pointer positions are read against the timeline once the dialog has grown to full size.
  await expect
    .poll(() => page.getByRole('dialog').evaluate((d) => getComputedStyle(d).transform), { message: 'the dialog has grown to full size' })
    .toMatch(/^(none|matrix\(1, 0, 0, 1, 0, 0\))$/);
  return video;
}

const field = (page: Page, name: string) => page.getByLabel(name, { exact: true });

async function drag(page: Page, handle: 'start' | 'end', fraction: number) {
  const box = (await page.getByTestId('trim-timeline').boundingBox())!;
  const grip = (await page.getByTestId(`trim-handle-${handle}`).boundingBox())!;
  await page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * fraction, box.y + 10, { steps: 5 });
  await page.mouse.up();
}

describe('trim dialog over an uploaded video in Chromium', () => {
  it('drags and typed times keep whole tenths within the video, seek the frame, and confirm', async () => {
    const { page } = browser;
    const video = await openTrim(page);
    expect(await field(page, 'End').inputValue()).toBe('8.0');

    await drag(page, 'start', 0.25);
    const start = await field(page, 'Start').inputValue();
    expect(start).toMatch(/^\d+\.\d$/);
    expect(Math.abs(Number(start) - 2)).toBeLessThan(0.15);
    // While stopped, the video shows the frame at the new start.
    await expect
      .poll(() => video.evaluate((v: HTMLVideoElement) => v.currentTime), { message: 'the preview has sought to the trim start' })
      .toBeCloseTo(Number(start), 2);

    // Far past both ends: the start stops at the minimum before the end, the end at the video's length.
    await drag(page, 'start', 1.5);
    expect(await field(page, 'Start').inputValue()).toBe('5.0');
    await drag(page, 'end', 2);
    expect(await field(page, 'End').inputValue()).toBe('8.0');

    await field(page, 'Start').fill('1.1');
    await field(page, 'Start').press('Enter');
    await field(page, 'End').fill('4.1');
    await field(page, 'End').press('Tab');
    await page.getByText('3.0s selected').waitFor();
    expect(await page.getByText(/Minimum clip/).count()).toBe(0);
    await saveScreenshot(page, 'trim-dialog');
    await page.getByRole('button', { name: 'Confirm' }).click();
    await expect.poll(() => page.getByTestId('confirmed').textContent(), { message: 'the confirmed stretch is 1.1-4.1' }).toBe('1.1-4.1');

    await page.getByRole('button', { name: 'Reopen' }).click();
    expect([await field(page, 'Start').inputValue(), await field(page, 'End').inputValue()]).toEqual(['0.0', '8.0']);
  });

  it('the preview loops the chosen stretch and stops on Confirm', async () => {
    const { page } = browser;
    const video = await openTrim(page, 1);
    await field(page, 'Start').fill('2');
    await field(page, 'Start').press('Enter');
    await field(page, 'End').fill('3');
    await field(page, 'End').press('Enter');
    await page.getByRole('button', { name: 'Play trim preview' }).click();
    // Sample the position from the preview's start until it has wrapped back (a slow machine may
    // play late): it stays inside the stretch, though the loop, checked once a frame, may run
    // past the end by as long as the page was held up.
    const { samples, stall, wrapped } = await video.evaluate(async (v: HTMLVideoElement, deadline: number) => {
      const seen: number[] = [];
      let last = performance.now();
      let longest = 0;
      let wrappedAt = 0;
      const end = last + deadline;
      while (performance.now() < end && (!wrappedAt || performance.now() < wrappedAt + 500)) {
        // from the start of the preview on: before it, the frame shown is the End's
        if (seen.length || (!v.paused && v.currentTime < 2.9)) seen.push(v.currentTime);
        if (!wrappedAt && seen.length > 1 && seen[seen.length - 1] < seen[seen.length - 2] - 0.3) wrappedAt = performance.now();
        await new Promise((r) => requestAnimationFrame(r));
        const now = performance.now();
        longest = Math.max(longest, now - last);
        last = now;
      }
      return { samples: seen, stall: longest / 1000, wrapped: wrappedAt > 0 };
    }, CONDITION_MS);
    expect(wrapped, 'the preview wrapped back to the start').toBe(true);
    expect(Math.min(...samples)).toBeGreaterThanOrEqual(1.95);
    expect(Math.max(...samples)).toBeLessThan(3.1 + stall);
    // Held by its handle: Confirm closes the dialog, and the element may be gone by the check.
    const preview = await video.elementHandle();
    await page.getByRole('button', { name: 'Confirm' }).click();
    expect(await preview!.evaluate((v: HTMLVideoElement) => v.paused)).toBe(true);
    await expect.poll(() => page.getByTestId('confirmed').textContent(), { message: 'the confirmed stretch is 2-3' }).toBe('2-3');
  });
});
