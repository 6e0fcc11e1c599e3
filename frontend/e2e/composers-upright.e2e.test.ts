// A camera's portrait photo, stored wide with an EXIF orientation, given as Animate's first
// frame: the slot shows it upright and the clip the server makes is upright too (ffprobe).
import { execFileSync } from 'node:child_process';
import { RENDER_MS } from '../test/deadlines';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  launchBrowser,
  openStudio,
  probedSize,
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
  browser = await launchBrowser({ width: 1280, height: 720 });
  await openStudio(browser.page);
});
afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

/** A 400x200 JPEG whose EXIF says to turn it a quarter clockwise (orientation 6): 200x400 upright. */
function portraitPhoto(): Buffer {
  const jpeg = execFileSync(
    'ffmpeg',
    ['-v', 'error', '-f', 'lavfi', '-i', 'color=c=0x2f7fd0:s=400x200', '-frames:v', '1', '-f', 'image2pipe', '-c:v', 'mjpeg', '-'],
    { timeout: RENDER_MS },
  );
  const ifd = Buffer.alloc(18);
  ifd.writeUInt16BE(1, 0); // one entry: Orientation, a SHORT of 6
  ifd.writeUInt16BE(0x0112, 2);
  ifd.writeUInt16BE(3, 4);
  ifd.writeUInt32BE(1, 6);
  ifd.writeUInt16BE(6, 10);
  const body = Buffer.concat([Buffer.from('Exif\0\0MM\0*\0\0\0\x08', 'latin1'), ifd]);
  const head = Buffer.from([0xff, 0xe1, 0, 0]);
  head.writeUInt16BE(body.length + 2, 2);
  return Buffer.concat([jpeg.subarray(0, 2), head, body, jpeg.subarray(2)]);
}

describe('an EXIF-turned photo in Chromium at 1280x720', () => {
  it("as Animate's first frame it makes a clip taller than wide, as the slot shows it", async () => {
    const { page } = browser;
    const jobs = recordPosts(page, '/api/queue/video');
    await page.getByRole('button', { name: 'Animate', exact: true }).first().click();
    const animate = page.getByTestId('animate-panel');
    await animate.getByRole('tab', { name: 'Image' }).click();
    await page.getByTestId('file-first').setInputFiles({ name: 'portrait.jpg', mimeType: 'image/jpeg', buffer: portraitPhoto() });
    await page.getByText('Image uploaded').waitFor();
    const preview = page.getByTestId('frame-slot-first').locator('img');
    await expect
      .poll(() => preview.evaluate((img: HTMLImageElement) => img.complete && img.naturalHeight > img.naturalWidth), {
        message: 'the slot shows the photo upright',
      })
      .toBe(true);
    await animate.getByLabel('Video prompt').fill('a slow breeze');
    await animate.getByRole('button', { name: /^Generate/ }).click();
    await expect.poll(() => jobs[0]?.answer?.id, { message: 'the server has answered the video job with an id' }).toBeTruthy();
    const done = await waitForJob(String(jobs[0].answer!.id));
    const [width, height] = probedSize(String(done.video_url));
    expect(height, `${width}x${height}`).toBeGreaterThan(width);
    await saveScreenshot(page, 'animate-upright-photo');
  });
});
