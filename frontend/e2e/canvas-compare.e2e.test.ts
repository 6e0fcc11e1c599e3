// The before/after comparison in Chromium, mounted on its own page (the Enhance panel that
// opens it in the studio is not part of this build), showing media served by the stand-in.
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { smallMp4, solidPng } from './fixtureFiles';
import { serveFixturePage, type FixturePage } from './fixturePage';
import { launchBrowser, ORIGIN, saveScreenshot, startPelmar, type Browser, type Pelmar } from './harness';

let server: Pelmar;
let browser: Browser;
let fixture: FixturePage;

beforeAll(async () => {
  const dataDir = mkdtempSync(join(tmpdir(), 'pelmar-compare-e2e-'));
  const outputs = join(dataDir, 'outputs');
  mkdirSync(outputs, { recursive: true });
  writeFileSync(join(outputs, 'before.png'), solidPng(320, 180, [220, 30, 30]));
  writeFileSync(join(outputs, 'after.png'), solidPng(320, 180, [30, 60, 220]));
  const clip = smallMp4(outputs);
  writeFileSync(join(outputs, 'before.mp4'), clip);
  writeFileSync(join(outputs, 'after.mp4'), clip);
  server = await startPelmar({ dataDir, warmupSeconds: 0 });
  fixture = await serveFixturePage('compare');
});
afterAll(async () => {
  await fixture?.close();
  await server?.stop();
});
beforeEach(async () => {
  browser = await launchBrowser({ width: 900, height: 600 });
});
afterEach(async () => {
  await browser?.close();
});

async function openComparison(source: string, result: string) {
  const { page } = browser;
  const query = new URLSearchParams({ source: `${ORIGIN}/api/outputs/${source}`, result: `${ORIGIN}/api/outputs/${result}` });
  await page.goto(`${fixture.origin}/?${query}`);
  await page.getByTestId('compare-slider').waitFor();
  return page.locator('[data-position]');
}

describe('before/after comparison in Chromium', () => {
  it('shows the source left of the divider and follows a drag anywhere on the page', async () => {
    const { page } = browser;
    const box = await openComparison('before.png', 'after.png');
    const before = page.getByAltText('Before');
    const after = page.getByAltText('After');
    await expect
      .poll(() => before.evaluate((img: HTMLImageElement) => img.naturalWidth), { message: 'the picture before has loaded at 320 px' })
      .toBe(320);
    await expect
      .poll(() => after.evaluate((img: HTMLImageElement) => img.naturalWidth), { message: 'the picture after has loaded at 320 px' })
      .toBe(320);
    expect(await before.evaluate((img) => getComputedStyle(img).clipPath)).toBe('inset(0px 50% 0px 0px)');

    const rect = (await box.boundingBox())!;
    await page.mouse.move(rect.x + rect.width * 0.25, rect.y + rect.height / 2);
    await page.mouse.down();
    await expect
      .poll(async () => Number(await box.getAttribute('data-position')), { message: 'the divider follows the pointer to 25 %' })
      .toBeCloseTo(25, 0);
    // Past the right edge, still dragging: clamped at 100.
    await page.mouse.move(rect.x + rect.width + 200, rect.y - 100);
    await expect
      .poll(async () => Number(await box.getAttribute('data-position')), { message: 'the divider stops at 100 % past the right edge' })
      .toBe(100);
    await page.mouse.move(rect.x + rect.width * 0.75, rect.y + 10);
    await page.mouse.up();
    await page.mouse.move(rect.x + 5, rect.y + 5);
    const position = Number(await box.getAttribute('data-position'));
    expect(position).toBeCloseTo(75, 0);
    const divider = (await page.locator('[data-position] > div').last().boundingBox())!;
    expect(divider.x + divider.width / 2 - rect.x).toBeCloseTo(rect.width * (position / 100), 0);
    expect(await before.evaluate((img) => getComputedStyle(img).clipPath)).toMatch(/^inset\(0px 25(\.\d+)?% 0px 0px\)$/);
    await saveScreenshot(page, 'canvas-compare');

    await page.getByRole('button', { name: 'Close comparison' }).click();
    expect(await page.evaluate(() => document.body.dataset.closed)).toBe('true');
  });

  it('plays two videos muted and looping, the source clipped on top', async () => {
    const { page } = browser;
    await openComparison('before.mp4', 'after.mp4');
    const facts = await page.evaluate(async () => {
      const videos = [...document.querySelectorAll('video')];
      // Until both positions move: both are playing.
      await Promise.all(
        videos.map(
          (v) =>
            new Promise<void>((moved) => {
              const check = () => (v.currentTime > 0 ? moved() : v.addEventListener('timeupdate', check, { once: true }));
              check();
            }),
        ),
      );
      return videos.map((v) => ({
        label: v.getAttribute('aria-label'),
        muted: v.muted,
        loop: v.loop,
        time: v.currentTime,
        clip: getComputedStyle(v).clipPath,
      }));
    });
    expect(facts.map((f) => f.label)).toEqual(['After', 'Before']);
    expect(facts.every((f) => f.muted && f.loop && f.time > 0)).toBe(true);
    expect(facts[1].clip).toBe('inset(0px 50% 0px 0px)');
  });
});
