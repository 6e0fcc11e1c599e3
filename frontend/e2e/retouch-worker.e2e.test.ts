// The retouch editor's pixel worker in Chromium: tables (the five exactness tables, and a
// preset over the band workers on an odd height), tone
// Apply, the film look, fill, the wand and resize give the bytes the model's functions
// give in Node, read from the file Download saves; and the tool panel answers while a film
// look renders a 12-megapixel picture.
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
  clearByMask,
  floodFill,
  magicWandSelect,
  parkMillerRandom,
  parseCubeLut,
  renderFilmPasses,
  type PixelBuffer,
} from '../retouch/model';
import { EXACTNESS_TABLES } from '../retouch/model/testSupport/cubeFixtures';
import { CONDITION_MS } from '../test/deadlines';
import { ORIGIN } from './harness';
import { dataUrlPixels, differingValues, type Pixels } from './pictures';
import { changes, downloadedPicture, shownSize, shownSketch } from './retouchPage';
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

const tool = (page: Page, title: string) => page.getByTestId('retouch-panel').getByRole('button', { name: title, exact: true });
const imageSize = shownSize;

async function upload(page: Page, png: Buffer, width: number, height: number) {
  await page.locator('button[data-mode="brisquel"]').first().click();
  await page.getByTestId('retouch-upload').setInputFiles({ name: 'picture.png', mimeType: 'image/png', buffer: png });
  await expect
    .poll(() => imageSize(page), { message: 'the uploaded picture is on the canvas at its size', timeout: CONDITION_MS })
    .toEqual([width, height]);
}

/** Runs an action and answers the picture it made, as the downloaded file. */
async function result(page: Page, act: () => Promise<unknown>) {
  await changes(page, act);
  return downloadedPicture(page);
}

const buffer = (p: Pixels): PixelBuffer => ({ data: new Uint8ClampedArray(p.data), width: p.width, height: p.height });

/** Four flat quadrants with a little noise, so a fill or a wand takes a whole quadrant wherever it is clicked. */
function quadrants(): Uint8ClampedArray {
  const rnd = parkMillerRandom(77);
  const colours = [
    [40, 60, 200],
    [200, 40, 60],
    [60, 200, 40],
    [220, 220, 220],
  ];
  const rgba = new Uint8ClampedArray(SIDE * SIDE * 4);
  for (let y = 0; y < SIDE; y++)
    for (let x = 0; x < SIDE; x++) {
      const colour = colours[(y < SIDE / 2 ? 0 : 2) + (x < SIDE / 2 ? 0 : 1)];
      rgba.set([...colour.map((c) => c + Math.floor(rnd() * 6)), 255], (y * SIDE + x) * 4);
    }
  return rgba;
}

async function clickCanvas(page: Page, fx: number, fy: number) {
  const box = (await page.getByTestId('retouch-image').boundingBox())!;
  await page.mouse.click(box.x + box.width * fx, box.y + box.height * fy);
}

/**
 * The shown picture scaled in the page's own thread the way the editor scales (a 2-D canvas,
 * default smoothing), read back as one encoded picture.
 */
const scaledInPage = async (page: Page, width: number, height: number) =>
  dataUrlPixels(
    await page.getByTestId('retouch-image').evaluate(
      (c: HTMLCanvasElement, [w, h]) => {
        const ctx = (cw: number, ch: number) => {
          const canvas = document.createElement('canvas');
          canvas.width = cw;
          canvas.height = ch;
          return canvas.getContext('2d', { willReadFrequently: true })!;
        };
        const source = ctx(c.width, c.height);
        source.putImageData(c.getContext('2d')!.getImageData(0, 0, c.width, c.height), 0, 0);
        const out = ctx(w, h);
        out.drawImage(source.canvas, 0, 0, w, h);
        return out.canvas.toDataURL('image/png');
      },
      [width, height],
    ),
  ).data;

describe('retouch pixel worker in Chromium', () => {
  it("tables, tone Apply and the film look give the model functions' bytes", async () => {
    const { page } = studio.browser;
    const source = testPicture();
    await upload(page, pngOf(source, SIDE, SIDE), SIDE, SIDE);
    await tool(page, 'Adjust').click();
    await page.getByRole('button', { name: /Color Grade/ }).click();

    for (const [i, [name, text]] of EXACTNESS_TABLES.entries()) {
      const label = TABLE_KEYS[i].replace('_', ' ').replace(/^./, (c) => c.toUpperCase());
      const got = await result(page, () => page.getByRole('button', { name: label, exact: true }).click());
      const expected = applyLut3D(source.slice(), parseCubeLut(text));
      expect({ name, differing: differingValues(got, expected) }).toEqual({ name, differing: 0 });
      await changes(page, () => page.getByRole('button', { name: /Undo/ }).click());
    }

    // Shift and gamma only: the canvas filter (brightness and the like) is the browser's.
    await page.getByRole('slider', { name: 'Red' }).fill('30');
    await page.getByRole('slider', { name: 'Gamma' }).fill('-20');
    const toned = await result(page, () =>
      page.getByTestId('retouch-context-adjust').getByRole('button', { name: 'Apply', exact: true }).click(),
    );
    const tone = { ...TONE_DEFAULTS, redShift: 30, gamma: -20 };
    const toneExpected = applyToneChannels({ data: source.slice(), width: SIDE, height: SIDE }, tone).data;
    expect(differingValues(toned, toneExpected)).toBe(0);

    await page.getByRole('button', { name: /Film Enhancement/ }).click();
    const filmed = await result(page, () => page.getByRole('slider', { name: 'Vignette' }).fill('60'));
    const film = { ...FILM_DEFAULTS, optVignette: 60 };
    const filmExpected = renderFilmPasses({ data: toneExpected.slice(), width: SIDE, height: SIDE }, film, (layer) => layer.data).data;
    expect(differingValues(filmed, filmExpected)).toBe(0);
  });

  it("a table preset split over the band workers gives the table's bytes on an odd height", async () => {
    const { page } = studio.browser;
    const [width, height] = [203, 131];
    const rnd = parkMillerRandom(31);
    const source = Uint8ClampedArray.from({ length: width * height * 4 }, (_, i) => (i % 4 === 3 ? 255 : Math.floor(rnd() * 256)));
    await upload(page, pngOf(source, width, height), width, height);
    await tool(page, 'Adjust').click();
    await page.getByRole('button', { name: /Color Grade/ }).click();
    const { luts } = (await (await fetch(`${ORIGIN}/api/brisquel/luts`)).json()) as { luts: { key: string; label: string }[] };
    const preset = luts.find((l) => !TABLE_KEYS.includes(l.key))!;
    const got = await result(page, () => page.getByRole('button', { name: preset.label, exact: true }).click());
    const table = parseCubeLut(await (await fetch(`${ORIGIN}/api/brisquel/luts/${encodeURIComponent(preset.key)}`)).text());
    expect(differingValues(got, applyLut3D(source.slice(), table))).toBe(0);
    // The pass was shared: the pixel worker started band workers of its own.
    expect(page.workers().length).toBeGreaterThan(1);
    await changes(page, () => page.getByRole('button', { name: /Undo/ }).click());
  });

  it("fill, the wand and resize give the model functions' bytes", async () => {
    const { page } = studio.browser;
    await upload(page, pngOf(quadrants(), SIDE, SIDE), SIDE, SIDE);
    const half = SIDE / 2;
    // Each step starts from the file the step before saved.
    const steps: [string, (page: Page) => Promise<unknown>, (input: Pixels) => Promise<Uint8ClampedArray | Uint8Array>][] = [
      [
        'fill the top left quadrant',
        async () => {
          await tool(page, 'Fill').click();
          await clickCanvas(page, 0.25, 0.25);
        },
        async (input) => floodFill(buffer(input), SIDE / 4, SIDE / 4, '#ff0000', 100, 32).data,
      ],
      [
        'resize to 50 %',
        async () => {
          await tool(page, 'Resize').click();
          await page.getByTestId('retouch-context-resize').getByRole('button', { name: 'Resize...' }).click();
          await page.getByRole('button', { name: '50%', exact: true }).click();
          await page.getByRole('dialog').getByRole('button', { name: 'Apply' }).click();
        },
        () => scaledInPage(page, half, half),
      ],
      [
        'wand the top right quadrant and delete it',
        async () => {
          await tool(page, 'Magic Wand').click();
          await clickCanvas(page, 0.75, 0.25);
          await page.getByTestId('retouch-selection-tint').waitFor({ timeout: CONDITION_MS });
          await page.keyboard.press('Delete');
        },
        async (input) => {
          const mask = magicWandSelect(buffer(input), (half * 3) / 4, half / 4, 32, true, null, 'replace');
          return clearByMask(buffer(input), { type: 'mask', data: mask, w: half, h: half }, 1).data;
        },
      ],
    ];
    let input = await downloadedPicture(page);
    for (const [name, act, expected] of steps) {
      // Worked out first: the resize reference reads the picture shown before the step.
      const want = await expected(input);
      const got = await result(page, () => act(page));
      expect({ name, differing: differingValues(got, new Uint8ClampedArray(want)) }).toEqual({ name, differing: 0 });
      input = got;
    }
  });

  it('the tool panel answers a click while a film look renders a 12-megapixel picture', async () => {
    const { page } = studio.browser;
    const png = ffmpeg(['-f', 'lavfi', '-i', 'testsrc2=size=4000x3000', '-frames:v', '1', '-f', 'image2pipe', '-c:v', 'png', 'pipe:1']);
    await upload(page, png, 4000, 3000);
    await tool(page, 'Adjust').click();
    await page.getByRole('button', { name: /Film Enhancement/ }).click();
    const before = await shownSketch(page);
    // What the page sends its pixel worker waits until the click has been answered, so the
    // render is still to come however fast the worker or slow the machine. A render on the
    // page's own thread would send nothing, and would land before the click was answered.
    await page.evaluate(() => {
      const held: (() => void)[] = [];
      const send = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (this: Worker, ...args: unknown[]) {
        held.push(() => (send as (...a: unknown[]) => void).apply(this, args));
      };
      Object.assign(window, {
        __heldForWorker: () => held.length,
        __releaseWorker: () => {
          Worker.prototype.postMessage = send;
          held.splice(0).forEach((post) => post());
        },
      });
    });
    type Held = { __heldForWorker: () => number; __releaseWorker: () => void };
    // The glow passes blur the whole picture.
    await page.getByRole('slider', { name: 'Vignette' }).fill('70');
    await page.getByRole('slider', { name: 'Halation' }).fill('40');
    await tool(page, 'Paint').click();
    await expect
      .poll(() => tool(page, 'Paint').getAttribute('aria-pressed'), { timeout: CONDITION_MS, message: 'the Paint tool shows as chosen' })
      .toBe('true');
    await expect
      .poll(() => page.evaluate(() => (window as unknown as Held).__heldForWorker()), {
        message: "the film look's render has gone to the worker",
      })
      .toBeGreaterThan(0);
    // The click was answered before the render landed.
    expect(await shownSketch(page)).toBe(before);
    await page.evaluate(() => (window as unknown as Held).__releaseWorker());
    await expect.poll(() => shownSketch(page), { timeout: 120_000, message: 'the film look lands on the canvas' }).not.toBe(before);
  });
});
