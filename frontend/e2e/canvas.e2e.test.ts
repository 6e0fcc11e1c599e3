// The output canvas in Chromium against the real stand-in: a job's live progress and
// result, a video that plays and seeks, download, and the hand-over to Animate.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { saveScreenshot, submitImageJob, toast } from './harness';
import { studioLifecycle } from './studioLifecycle';
import { JOB_MS } from '../test/deadlines';

// Slow enough steps that the running state is seen for a while.
const studio = studioLifecycle({ pelmar: { stepSeconds: 0.25, warmupSeconds: 0 }, open: true });

const canvas = () => studio.browser.page.getByTestId('output-canvas');

async function finishedPicture(prompt: string) {
  const { page } = studio.browser;
  await submitImageJob(page, prompt);
  const picture = page.getByAltText('Generated output');
  await picture.waitFor({ state: 'visible' });
  await expect
    .poll(() => picture.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth), {
      message: 'the finished picture has loaded',
    })
    .toBeGreaterThan(0);
  return picture;
}

describe('output canvas in Chromium', () => {
  it('follows a queued image job through its progress and preview to the finished picture', async () => {
    const { page } = studio.browser;
    expect(await canvas().getAttribute('data-view')).toBe('empty');
    await submitImageJob(page, 'a lighthouse at dusk');

    await page.getByText('Generating image...').waitFor();
    const bar = canvas().getByRole('progressbar');
    await expect
      .poll(async () => Number(await bar.getAttribute('aria-valuenow')), { message: 'the progress bar has moved past 0' })
      .toBeGreaterThan(0);
    const preview = page.getByAltText('Live preview');
    await preview.waitFor();
    expect(await preview.getAttribute('src')).toMatch(/^data:image\/jpeg;base64,./);
    await page.getByRole('button', { name: 'Stop generation' }).waitFor();
    await saveScreenshot(page, 'canvas-running');

    const picture = page.getByAltText('Generated output');
    await picture.waitFor();
    expect(await picture.getAttribute('src')).toMatch(/^http:\/\/localhost:8000\/api\/outputs\/[\w.-]+\.png$/);
    await page.getByText('Complete', { exact: true }).waitFor();
    expect(await page.getByRole('button', { name: 'Stop generation' }).count()).toBe(0);
    await canvas().getByText('a lighthouse at dusk').waitFor();
    await expect
      .poll(() => picture.evaluate((img: HTMLImageElement) => img.naturalWidth), { message: 'the picture has loaded' })
      .toBeGreaterThan(0);
    await saveScreenshot(page, 'canvas-picture');
  });

  it('downloads the finished picture under its own name', async () => {
    const { page } = studio.browser;
    const picture = await finishedPicture('a red kite');
    const name = (await picture.getAttribute('src'))!.split('/').pop()!;
    const [download] = await Promise.all([page.waitForEvent('download'), canvas().getByRole('link', { name: 'Download' }).click()]);
    expect(download.suggestedFilename()).toBe(name);
    const bytes = readFileSync((await download.path())!);
    expect([...bytes.subarray(0, 4)]).toEqual([0x89, 0x50, 0x4e, 0x47]);
  });

  it('zooms the picture with the wheel and comes back to fit', async () => {
    const { page } = studio.browser;
    const picture = await finishedPicture('a quiet harbour');
    const zoomBox = page.locator('[data-zoom]');
    await picture.hover();
    for (let i = 0; i < 6; i++) await page.mouse.wheel(0, -120);
    await expect
      .poll(async () => Number(await zoomBox.getAttribute('data-zoom')), { message: 'the wheel has zoomed past 2x' })
      .toBeGreaterThan(2);
    const scroll = await canvas().evaluate((el) => el.scrollTop);
    for (let i = 0; i < 6; i++) await page.mouse.wheel(0, 120);
    await expect.poll(() => zoomBox.getAttribute('data-zoom'), { message: 'the wheel back out has returned the zoom to 1' }).toBe('1');
    expect(await zoomBox.evaluate((el) => getComputedStyle(el).cursor)).toBe('default');
    expect(await canvas().evaluate((el) => el.scrollTop)).toBe(scroll);
  });

  it('plays a finished video and seeks in it', async () => {
    const { page } = studio.browser;
    await page.evaluate(async () => {
      const res = await fetch('/api/queue/video', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({
          source_image_id: '',
          video_prompt: 'waves rolling in',
          seed: 7,
          enhance: false,
          duration: 2,
          fps: 12,
          video_mode: 'fast',
          aspect_ratio: '16:9',
        }),
      });
      if (!res.ok) throw new Error(`queue/video answered ${res.status}`);
    });
    await page.getByText('Generating video...').waitFor();
    const video = canvas().locator('video');
    await video.waitFor({ timeout: JOB_MS });
    expect(await video.getAttribute('src')).toMatch(/^http:\/\/localhost:8000\/api\/outputs\/[\w.-]+\.mp4$/);

    const facts = await video.evaluate(async (v: HTMLVideoElement) => {
      const once = (name: string) => new Promise((resolve) => v.addEventListener(name, resolve, { once: true }));
      if (v.readyState < 1) await once('loadedmetadata');
      v.muted = true;
      await v.play();
      const start = v.currentTime;
      // Until the position moves: playback has started.
      await new Promise<void>((moved) => {
        const check = () => (v.currentTime > start ? moved() : v.addEventListener('timeupdate', check, { once: true }));
        check();
      });
      const played = v.currentTime - start;
      v.pause();
      const target = v.duration / 2;
      const seeked = once('seeked');
      v.currentTime = target;
      await seeked;
      const range = await fetch(v.currentSrc, { headers: { Range: 'bytes=0-99' } });
      return {
        duration: v.duration,
        played,
        target,
        at: v.currentTime,
        status: range.status,
        length: (await range.arrayBuffer()).byteLength,
      };
    });
    expect(facts.duration).toBeGreaterThan(0.5);
    expect(facts.played).toBeGreaterThan(0);
    expect(Math.abs(facts.at - facts.target)).toBeLessThan(0.2);
    expect(facts.status).toBe(206);
    expect(facts.length).toBe(100);
    await saveScreenshot(page, 'canvas-video');
  });

  it('shows a sound job as a note while it runs, then its player and download', async () => {
    const { page } = studio.browser;
    await page.evaluate(async () => {
      const res = await fetch('/api/harnoval/music/generate', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ prompt: 'calm piano', lyrics: '', duration: 5, music_mode: 'generate' }),
      });
      if (!res.ok) throw new Error(`music answered ${res.status}`);
    });
    await page.getByText('Generating music...').waitFor();
    expect(await canvas().getByTestId('generation-preview').count()).toBe(0);
    const audio = canvas().locator('audio');
    await audio.waitFor();
    const src = (await audio.getAttribute('src'))!;
    expect(src).toMatch(/^http:\/\/localhost:8000\/api\/outputs\/[\w.-]+\.(wav|mp3|flac|m4a)$/);
    await expect
      .poll(() => audio.evaluate((a: HTMLAudioElement) => a.duration), { message: 'the sound has loaded with its length' })
      .toBeGreaterThan(1);
    expect(await canvas().getByRole('link', { name: 'Download' }).getAttribute('download')).toBe(src.split('/').pop());
    expect(await canvas().getByRole('button', { name: 'Animate' }).count()).toBe(0);
  });

  it('saves the picture as a character draft at the chosen angle', async () => {
    const { page } = studio.browser;
    await finishedPicture('a portrait in profile');
    await canvas().getByRole('button', { name: 'Save as Character' }).click();
    await page.getByRole('menuitem', { name: 'Profile' }).click();
    await toast(page, 'Character draft saved').waitFor();
    expect(await page.getByRole('menu', { name: 'Character angle' }).count()).toBe(0);
    const listed = await page.evaluate(
      async () =>
        (await (await fetch('/api/orbek/characters')).json()) as {
          characters: { name: string; references: { type: string; url: string }[] }[];
        },
    );
    expect(listed.characters.map((c) => c.references.map((r) => r.type))).toEqual([['profile']]);
    const ref = await page.evaluate(async (url) => (await fetch(url)).status, listed.characters[0].references[0].url);
    expect(ref).toBe(200);
  });

  it('sends the picture to Animate, which takes it as its first frame', async () => {
    const { page } = studio.browser;
    const picture = await finishedPicture('a paper boat');
    const src = (await picture.getAttribute('src'))!;
    await canvas().getByRole('button', { name: 'Animate' }).click();
    await expect.poll(() => page.locator('header h1').textContent(), { message: 'the header names Animate' }).toBe('Animate');
    const frame = page.getByAltText('First frame');
    await frame.waitFor();
    expect(new URL((await frame.getAttribute('src'))!).pathname).toBe(new URL(src).pathname);
    expect(await canvas().getAttribute('data-view')).toBe('empty');
    await saveScreenshot(page, 'canvas-send-to-animate');
  });
});
