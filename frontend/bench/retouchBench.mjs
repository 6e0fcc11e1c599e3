// The retouch editor's pixel work on a 12-megapixel picture in Chromium: applyLut3D's
// throughput beside ffmpeg's lut3d (8-bit, one thread) on the same picture and table,
// one film-look render and one tone Apply through the editor, and the page's JS heap
// after 20 history steps. Medians over RUNS runs.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { exitIfPortTaken, launchChromium, origin, removeAll, startPelmar, tempDir } from '../../bench/browserBench.mjs';
import { HEIGHT, WIDTH, ffmpegSeconds, loadModel, lookCube, median, modelSources, picture } from './lutShared.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const ms = (xs) => `median ${median(xs).toFixed(0)} ms (min ${Math.min(...xs).toFixed(0)}, max ${Math.max(...xs).toFixed(0)})`;

await exitIfPortTaken();
const scratch = mkdtempSync(join(tmpdir(), 'retouch-bench-'));
const dataDir = tempDir('retouch-bench-data');
const profile = tempDir('retouch-bench-profile');
const server = await startPelmar(dataDir, 0.05);
const browser = await launchChromium(profile, { width: 1440, height: 900 });
try {
  const { parkMillerRandom } = await loadModel(scratch);
  const cube = lookCube(parkMillerRandom);
  const cubePath = join(scratch, 'look.cube');
  writeFileSync(cubePath, cube);
  const rawPath = join(scratch, 'picture.rgb');
  writeFileSync(rawPath, picture(parkMillerRandom));

  const page = browser.pages()[0] ?? (await browser.newPage());
  const sources = modelSources();
  await page.route(`${origin}/__bench/*`, (route) =>
    route.fulfill({ contentType: 'text/javascript', body: sources[route.request().url().split('/').pop()] }),
  );
  await page.goto(`${origin}/`);
  await page.locator('[data-testid="landing"] button[data-mode="brisquel"]').click({ timeout: 20000 });

  // The same picture and table as ffmpeg gets, made in the page by the same code.
  const lutTimes = await page.evaluate(
    async ({ cube, makePicture, width, height, runs }) => {
      const { parseCubeLut } = await import('/__bench/cube.mjs');
      const { applyLut3D } = await import('/__bench/lut3d.mjs');
      const { parkMillerRandom } = await import('/__bench/random.mjs');
      const rgb = new Function('parkMillerRandom', 'WIDTH', 'HEIGHT', `return (${makePicture})(parkMillerRandom)`)(
        parkMillerRandom,
        width,
        height,
      );
      const rgba = new Uint8ClampedArray(width * height * 4);
      for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) rgba.set([rgb[i], rgb[i + 1], rgb[i + 2], 255], j);
      const lut = parseCubeLut(cube);
      applyLut3D(rgba.slice(), lut);
      const times = [];
      for (let i = 0; i < runs; i++) {
        const pixels = rgba.slice();
        const t0 = performance.now();
        applyLut3D(pixels, lut);
        times.push(performance.now() - t0);
      }
      // The same pixels as the editor's picture, for the timings below.
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      canvas.getContext('2d').putImageData(new ImageData(rgba, width, height), 0, 0);
      const blob = await new Promise((done) => canvas.toBlob(done, 'image/png'));
      const dt = new DataTransfer();
      dt.items.add(new File([blob], 'bench.png', { type: 'image/png' }));
      const input = document.querySelector('[data-testid="retouch-upload"]');
      input.files = dt.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
      return times;
    },
    { cube, makePicture: picture.toString(), width: WIDTH, height: HEIGHT, runs: RUNS },
  );
  const tool = [];
  for (let i = 0; i < RUNS; i++)
    tool.push((ffmpegSeconds(rawPath, `lut3d=file=${cubePath}:interp=trilinear`) - ffmpegSeconds(rawPath, 'null')) * 1000);
  const mp = (WIDTH * HEIGHT) / 1e6;
  const oursRate = mp / (median(lutTimes) / 1000);
  const toolRate = mp / (median(tool) / 1000);
  console.log(`applyLut3D in Chromium (${WIDTH}x${HEIGHT}, size 33): ${ms(lutTimes)}, ${oursRate.toFixed(1)} MP/s`);
  console.log(`ffmpeg lut3d (8-bit, trilinear, 1 thread): ${ms(tool)}, ${toolRate.toFixed(1)} MP/s`);
  console.log(`ratio applyLut3D / ffmpeg: ${(oursRate / toolRate).toFixed(2)}`);

  const link = '[download="brisquel_edit.png"]';
  await page.waitForSelector(link, { timeout: 120000 });
  /** Milliseconds from `act` to the next picture the editor shows. */
  async function timed(act) {
    await page.evaluate((sel) => {
      const a = document.querySelector(sel);
      const t0 = performance.now();
      window.__benchNext = new Promise((done) =>
        new MutationObserver((_, o) => {
          o.disconnect();
          done(performance.now() - t0);
        }).observe(a, { attributes: true, attributeFilter: ['href'] }),
      );
    }, link);
    await act();
    return page.evaluate(() => window.__benchNext);
  }

  await page.getByTestId('retouch-panel').getByRole('button', { name: 'Adjust', exact: true }).click();
  await page.getByRole('button', { name: /Film Enhancement/ }).click();
  const film = [];
  for (let i = 0; i < RUNS; i++)
    film.push(await timed(() => page.getByRole('slider', { name: 'Vignette' }).fill(String(40 + (i % 2) * 20))));
  console.log(`film look render (vignette, 12 MP, decode + passes + PNG encode): ${ms(film)}`);

  const tone = [];
  for (let i = 0; i < Math.max(RUNS, 20); i++) {
    await page.getByRole('slider', { name: 'Brightness' }).fill(String(i % 2 ? 5 : -5));
    const t = await timed(() => page.getByTestId('retouch-context-adjust').getByRole('button', { name: 'Apply', exact: true }).click());
    if (i < RUNS) tone.push(t);
  }
  console.log(`tone Apply (brightness, 12 MP, decode + filter + PNG encode): ${ms(tone)}`);

  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('Performance.enable');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const heap = metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? 0;
  console.log(`JS heap after 20 history steps of the 12 MP picture: ${(heap / 2 ** 20).toFixed(0)} MiB`);
} finally {
  await browser.close();
  server.kill('SIGTERM');
  removeAll(scratch, dataDir, profile);
}
