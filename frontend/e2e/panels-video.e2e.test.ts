// Retexture and Enhance in Chromium against the real stand-in: restyling an uploaded and
// trimmed video, "Send to" from the canvas into the three panels, an image upscale, and
// the three-step video chain ending in the before/after slider.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { makeVideo, seedOutputs } from './fixtureFiles';
import { ORIGIN, saveScreenshot, toast, waitForJob } from './harness';
import { studioLifecycle } from './studioLifecycle';
import { JOB_MS, waitUntil } from '../test/deadlines';

const scratch = mkdtempSync(join(tmpdir(), 'panels-video-'));
const studio = studioLifecycle({
  pelmar: () => {
    const dataDir = mkdtempSync(join(tmpdir(), 'pelmar-e2e-'));
    seedOutputs(dataDir, [
      { filename: 'seed_clip.mp4', type: 'video', mode: 'video', prompt: 'a seeded clip' },
      { filename: 'seed_pic.png', type: 'image', mode: 'image', prompt: 'a seeded picture' },
    ]);
    return { dataDir, warmupSeconds: 0 };
  },
  open: true,
  cleanUp: () => rmSync(scratch, { recursive: true, force: true }),
});

const canvas = (page: Page) => page.getByTestId('output-canvas');
const rail = (page: Page, mode: string) => page.locator(`button[data-mode="${mode}"]`).first().click();

interface Probe {
  width: number;
  height: number;
  fps: number;
  duration: number;
  audio: boolean;
}

/** ffprobe of an output file as the server serves it. */
async function probe(url: string): Promise<Probe> {
  const path = join(scratch, `probe-${Date.now()}.mp4`);
  const bytes = Buffer.from(await (await fetch(url)).arrayBuffer());
  execFileSync('sh', ['-c', `cat > "${path}"`], { input: bytes });
  const out = JSON.parse(
    execFileSync('ffprobe', ['-v', 'error', '-show_streams', '-show_format', '-of', 'json', path], { encoding: 'utf8' }),
  ) as { streams: { codec_type: string; width?: number; height?: number; r_frame_rate?: string }[]; format: { duration: string } };
  const video = out.streams.find((s) => s.codec_type === 'video')!;
  const [num, den] = video.r_frame_rate!.split('/').map(Number);
  return {
    width: video.width!,
    height: video.height!,
    fps: num / den,
    duration: Number(out.format.duration),
    audio: out.streams.some((s) => s.codec_type === 'audio'),
  };
}

/** An Animate job's finished video on the canvas, to send on from there. */
/** Until the server runs no job: a job that starts running takes a canvas that shows a finished one. */
function queueIdle(): Promise<true> {
  return waitUntil(
    'the jobs of earlier cases to end',
    async () => {
      const res = await fetch(`${ORIGIN}/api/queue`).catch(() => undefined);
      if (!res) return undefined;
      const { items } = (await res.json()) as { items: { status: string }[] };
      return items.every((i) => ['complete', 'failed', 'cancelled'].includes(i.status)) || undefined;
    },
    JOB_MS,
  );
}

async function videoOnCanvas(page: Page): Promise<string> {
  await queueIdle();
  await rail(page, 'video');
  const id = await page.evaluate(async () => {
    const res = await fetch('/api/queue/video', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ video_prompt: 'waves', duration: 2, fps: 12, video_mode: 'fast', aspect_ratio: '16:9', enhance: false }),
    });
    return ((await res.json()) as { id: string }).id;
  });
  const job = await waitForJob(id);
  await canvas(page).locator('video').waitFor();
  return job.video_url!.split('/').pop()!;
}

describe('Retexture in Chromium', () => {
  it('restyles an uploaded, trimmed video with a preset; the result plays on the canvas', async () => {
    const { page } = studio.browser;
    await rail(page, 'velunt');
    const panel = page.getByTestId('retexture-panel');
    await panel.getByTestId('retexture-file').setInputFiles({
      name: 'walk.mp4',
      mimeType: 'video/mp4',
      buffer: readFileSync(makeVideo(join(scratch, 'walk.mp4'), 6)),
    });
    const dialog = page.getByRole('dialog', { name: 'Trim Video' });
    await dialog.waitFor();
    await dialog.getByLabel('Start', { exact: true }).fill('1');
    await dialog.getByLabel('Start', { exact: true }).press('Enter');
    await dialog.getByLabel('End', { exact: true }).fill('5');
    await dialog.getByLabel('End', { exact: true }).press('Enter');
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    await expect
      .poll(() => panel.getByTestId('trim-row').textContent(), { message: 'the trim row shows the confirmed stretch' })
      .toContain('1.0s — 5.0s');
    await panel.getByRole('button', { name: 'Oil Paint' }).click();
    await saveScreenshot(page, 'panel-retexture');
    const answered = page.waitForResponse((r) => r.url().endsWith('/api/velunt/queue'));
    await panel.getByRole('button', { name: /^Generate/ }).click();
    await toast(page, 'Retexture job queued').waitFor();
    const { id } = (await (await answered).json()) as { id: string };
    const job = await waitForJob(id);

    const video = canvas(page).locator('video');
    await expect
      .poll(() => video.getAttribute('src'), { message: 'the canvas plays the finished retexture' })
      .toContain(job.video_url!.split('/').pop());
    const played = await video.evaluate(async (v: HTMLVideoElement) => {
      v.muted = true;
      const start = v.currentTime;
      await v.play();
      // Until the position moves: playback has started.
      await new Promise<void>((moved) => {
        const check = () => (v.currentTime > start ? moved() : v.addEventListener('timeupdate', check, { once: true }));
        check();
      });
      return v.currentTime;
    });
    expect(played).toBeGreaterThan(0);
    // Re-encoded from the 1 s to 5 s stretch of the six-second upload.
    const facts = await probe(`${ORIGIN}${job.video_url}`);
    expect(facts.duration).toBeGreaterThan(3.5);
    expect(facts.duration).toBeLessThan(4.6);
    await saveScreenshot(page, 'panel-retexture-result');
  });
});

describe('Send to from the canvas', () => {
  it.each([
    [
      'Retexture',
      'Retexture',
      async (page: Page, name: string) =>
        expect
          .poll(() => page.getByTestId('retexture-source').textContent(), { message: 'Retexture names the sent video as its source' })
          .toBe(name),
    ],
    [
      'Video to Audio',
      'Sound Studio',
      async (page: Page, name: string) => {
        await page
          .getByTestId('sound-panel')
          .getByRole('button', { name: /^Generate Audio/ })
          .click();
        await toast(page, 'Video-to-audio generation queued').waitFor();
        expect(await page.getByTestId('sound-panel').locator('button[aria-pressed="true"]').getAttribute('title')).toBe(name);
      },
    ],
    [
      'Enhance',
      'Enhance',
      async (page: Page, name: string) =>
        expect
          .poll(() => page.getByTestId('enhance-video-source').textContent(), { message: 'Enhance names the sent video as its source' })
          .toContain(name),
    ],
  ])('%s takes the video on the canvas', async (button, title, check) => {
    const { page } = studio.browser;
    const name = await videoOnCanvas(page);
    await canvas(page).getByRole('button', { name: button, exact: true }).click();
    await expect
      .poll(() => page.locator('header h1').textContent(), { message: 'the header names the mode the video went to' })
      .toBe(title);
    await check(page, name);
    await saveScreenshot(page, `send-to-${button.toLowerCase().replace(/ /g, '-')}`);
  });
});

describe('Enhance in Chromium', () => {
  it('upscales a gallery picture to a larger PNG shown in the comparison', async () => {
    const { page } = studio.browser;
    await rail(page, 'quimbel');
    const panel = page.getByTestId('enhance-panel');
    await panel.getByRole('tab', { name: 'Image' }).click();
    await panel.getByRole('button', { name: 'From Gallery' }).click();
    await page.getByRole('dialog', { name: 'Select Image' }).getByTitle('seed_pic.png').click();
    await panel.getByRole('button', { name: 'HD', exact: true }).click();
    await toast(page, 'Upscaled to HD:').waitFor();
    const after = page.getByTestId('compare-slider').getByAltText('After');
    await expect
      .poll(() => after.evaluate((img: HTMLImageElement) => img.naturalWidth), {
        message: 'the upscaled picture is shown larger than its source',
      })
      .toBeGreaterThan(32);
    expect(await after.getAttribute('src')).toMatch(/^data:image\/png;base64,/);
    await saveScreenshot(page, 'panel-enhance-image');
  });

  it('chains enhance, upscale and interpolation, and ends in the before/after slider', async () => {
    const { page } = studio.browser;
    await rail(page, 'quimbel');
    const panel = page.getByTestId('enhance-panel');
    await panel.getByRole('tab', { name: 'Video' }).click();
    await panel.getByRole('button', { name: 'From Gallery' }).click();
    await page.getByRole('dialog', { name: 'Select Video' }).getByTitle('seed_clip.mp4').click();
    await panel.getByText('Upscale', { exact: true }).click();
    await panel.getByRole('button', { name: 'HD (1920 x 1080)' }).click();
    await panel.getByText('Frame Interpolation', { exact: true }).click();
    await panel.getByRole('button', { name: '30 FPS' }).click();
    await saveScreenshot(page, 'panel-enhance-video');
    await panel.getByRole('button', { name: /^Generate/ }).click();
    await toast(page, 'Creative upscale queued').waitFor();
    await toast(page, 'Fidelity upscale queued').waitFor({ timeout: JOB_MS });
    await toast(page, 'Interpolation queued (30 fps)').waitFor({ timeout: JOB_MS });

    const slider = page.getByTestId('compare-slider');
    await slider.waitFor({ timeout: JOB_MS });
    const before = (await slider.getByLabel('Before').getAttribute('src'))!;
    const after = (await slider.getByLabel('After').getAttribute('src'))!;
    expect(before).toMatch(/\/api\/outputs\/seed_clip\.mp4$/);
    const [source, result] = await Promise.all([probe(before), probe(after)]);
    expect(result.height).toBeGreaterThan(source.height);
    expect(result.fps).toBeCloseTo(30, 0);
    await saveScreenshot(page, 'panel-enhance-compare');
  });
});
