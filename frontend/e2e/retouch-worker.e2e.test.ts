// The retouch editor's pixel worker in Chromium: tables (the five exactness tables), tone
// Apply and the film look give the bytes the model's functions give in Node, read back as
// one PNG and decoded in Node; and the tool panel answers while a film look renders a
// 12-megapixel picture.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import {
  FILM_DEFAULTS,
  TONE_DEFAULTS,
  applyLut3D,
  applyToneChannels,
  parkMillerRandom,
  parseCubeLut,
  renderFilmPasses,
} from '../retouch/model';
import { EXACTNESS_TABLES } from '../retouch/model/testSupport/cubeFixtures';
import { CONDITION_MS } from '../test/deadlines';
import { decodePng, differingValues } from './pictures';
import { studioLifecycle } from './studioLifecycle';

const TABLE_KEYS = EXACTNESS_TABLES.map((_, i) => `exact_${i + 1}`);

const studio = studioLifecycle({
  pelmar: () => {
    const dataDir = mkdtempSync(join(tmpdir(), 'pelmar-retouch-worker-'));
    mkdirSync(join(dataDir, 'luts'));
    EXACTNESS_TABLES.forEach(([, text], i) => writeFileSync(join(dataDir, 'luts', `${TABLE_KEYS[i]}.cube`), text));
    return { dataDir, stepSeconds: 0.05, warmupSeconds: 0 };
  },
  open: true,
});

const SIDE = 96;

/** Seeded colours, a grey ramp along the top rows: every table's corners get used. */
function testPicture(): Uint8ClampedArray {
  const rnd = parkMillerRandom(4242);
  const rgba = new Uint8ClampedArray(SIDE * SIDE * 4);
  for (let i = 0; i < SIDE * SIDE; i++) {
    const grey = i < 256 ? i : -1;
    for (let c = 0; c < 3; c++) rgba[i * 4 + c] = grey >= 0 ? grey : Math.floor(rnd() * 256);
    rgba[i * 4 + 3] = 255;
  }
  return rgba;
}

const ffmpeg = (args: string[], input?: Buffer) => execFileSync('ffmpeg', ['-v', 'error', ...args], { input, maxBuffer: 1 << 28 });

function pngOf(rgba: Uint8ClampedArray, width: number, height: number): Buffer {
  const raw = Buffer.from(rgba.buffer, rgba.byteOffset, rgba.byteLength);
  return ffmpeg(
    ['-f', 'rawvideo', '-pix_fmt', 'rgba', '-s', `${width}x${height}`, '-i', 'pipe:0', '-f', 'image2pipe', '-c:v', 'png', 'pipe:1'],
    raw,
  );
}

const decoded = (dataUrl: string) => decodePng(Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64'));

const href = (page: Page) => page.evaluate(() => document.querySelector('[download="brisquel_edit.png"]')?.getAttribute('href') ?? '');
const tool = (page: Page, title: string) => page.getByTestId('retouch-panel').getByRole('button', { name: title, exact: true });
const imageSize = (page: Page) => page.getByTestId('retouch-image').evaluate((c: HTMLCanvasElement) => [c.width, c.height]);

async function upload(page: Page, png: Buffer, width: number, height: number) {
  await page.locator('button[data-mode="brisquel"]').first().click();
  await page.getByTestId('retouch-upload').setInputFiles({ name: 'picture.png', mimeType: 'image/png', buffer: png });
  await expect
    .poll(() => imageSize(page), { message: 'the uploaded picture is on the canvas at its size', timeout: CONDITION_MS })
    .toEqual([width, height]);
}

async function changes(page: Page, act: () => Promise<unknown>) {
  const before = await href(page);
  await act();
  await expect.poll(() => href(page), { message: 'the picture has changed', timeout: CONDITION_MS }).not.toBe(before);
  return href(page);
}

describe('retouch pixel worker in Chromium', () => {
  it("tables, tone Apply and the film look give the model functions' bytes", async () => {
    const { page } = studio.browser;
    const source = testPicture();
    await upload(page, pngOf(source, SIDE, SIDE), SIDE, SIDE);
    await tool(page, 'Adjust').click();
    await page.getByRole('button', { name: /Color Grade/ }).click();

    for (const [i, [name, text]] of EXACTNESS_TABLES.entries()) {
      const label = TABLE_KEYS[i].replace('_', ' ').replace(/^./, (c) => c.toUpperCase());
      const result = await changes(page, () => page.getByRole('button', { name: label, exact: true }).click());
      const expected = applyLut3D(source.slice(), parseCubeLut(text));
      expect({ name, differing: differingValues(decoded(result), expected) }).toEqual({ name, differing: 0 });
      await changes(page, () => page.getByRole('button', { name: /Undo/ }).click());
    }

    // Shift and gamma only: the canvas filter (brightness and the like) is the browser's.
    await page.getByRole('slider', { name: 'Red' }).fill('30');
    await page.getByRole('slider', { name: 'Gamma' }).fill('-20');
    const toned = await changes(page, () =>
      page.getByTestId('retouch-context-adjust').getByRole('button', { name: 'Apply', exact: true }).click(),
    );
    const tone = { ...TONE_DEFAULTS, redShift: 30, gamma: -20 };
    const toneExpected = applyToneChannels({ data: source.slice(), width: SIDE, height: SIDE }, tone).data;
    expect(differingValues(decoded(toned), toneExpected)).toBe(0);

    await page.getByRole('button', { name: /Film Enhancement/ }).click();
    const filmed = await changes(page, () => page.getByRole('slider', { name: 'Vignette' }).fill('60'));
    const film = { ...FILM_DEFAULTS, optVignette: 60 };
    const filmExpected = renderFilmPasses({ data: toneExpected.slice(), width: SIDE, height: SIDE }, film, (layer) => layer.data).data;
    expect(differingValues(decoded(filmed), filmExpected)).toBe(0);
  });

  it('the tool panel answers a click while a film look renders a 12-megapixel picture', async () => {
    const { page } = studio.browser;
    const png = ffmpeg(['-f', 'lavfi', '-i', 'testsrc2=size=4000x3000', '-frames:v', '1', '-f', 'image2pipe', '-c:v', 'png', 'pipe:1']);
    await upload(page, png, 4000, 3000);
    await tool(page, 'Adjust').click();
    await page.getByRole('button', { name: /Film Enhancement/ }).click();
    const before = await href(page);
    await page.getByRole('slider', { name: 'Vignette' }).fill('70');
    await page.getByRole('slider', { name: 'Highlight Roll-off' }).fill('40');
    await tool(page, 'Paint').click();
    await expect
      .poll(() => tool(page, 'Paint').getAttribute('aria-pressed'), {
        message: 'the Paint tool is chosen while the film look renders',
        timeout: CONDITION_MS,
      })
      .toBe('true');
    // The click was answered before the render landed.
    expect(await href(page)).toBe(before);
    await expect.poll(() => href(page), { message: 'the film look has landed on the picture', timeout: 120_000 }).not.toBe(before);
  });
});
