// The retouch editor's pixel work on a 12-megapixel picture in Chromium: applyLut3D's
// throughput beside ffmpeg's lut3d (8-bit, one thread) on the same picture and table,
// one film-look render and one tone Apply through the editor, and the page's JS heap
// after 20 history steps. Medians over RUNS runs.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { exitIfPortTaken, launchChromium, origin, removeAll, startPelmar, tempDir } from '../../bench/browserBench.mjs';
import { HEIGHT, WIDTH, ffmpegSeconds, loadModel, lookCube, median, modelSources, picture } from './lutShared.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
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
  await page.evaluate(
    async ({ cube, makePicture, width, height }) => {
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
      window.__lutPass = () => {
        const pixels = rgba.slice();
        const t0 = performance.now();
        applyLut3D(pixels, lut);
        return performance.now() - t0;
      };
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
    },
    { cube, makePicture: picture.toString(), width: WIDTH, height: HEIGHT },
  );
  // Interleaved, so a change in the machine's load falls on both sides alike.
  const lutTimes = [];
  const tool = [];
  for (let i = 0; i < RUNS; i++) {
    lutTimes.push(await page.evaluate(() => window.__lutPass()));
    tool.push((ffmpegSeconds(rawPath, `lut3d=file=${cubePath}:interp=trilinear`) - ffmpegSeconds(rawPath, 'null')) * 1000);
  }
  const mp = (WIDTH * HEIGHT) / 1e6;
  const oursRate = mp / (median(lutTimes) / 1000);
  const toolRate = mp / (median(tool) / 1000);
  console.log(`applyLut3D in Chromium (${WIDTH}x${HEIGHT}, size 33): ${ms(lutTimes)}, ${oursRate.toFixed(1)} MP/s`);
  console.log(`ffmpeg lut3d (8-bit, trilinear, 1 thread): ${ms(tool)}, ${toolRate.toFixed(1)} MP/s`);
  console.log(`ratio applyLut3D / ffmpeg: ${(oursRate / toolRate).toFixed(2)}`);

  const link = '[download="brisquel_edit.png"]';
  await page.waitForSelector(link, { timeout: 120000 });
  /** Milliseconds from `act` to the next picture the editor shows, and the longest main-thread task meanwhile. */
  async function timed(act) {
    await page.evaluate((sel) => {
      window.__longest = 0;
      window.__tasks?.disconnect();
      window.__tasks = new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.__longest = Math.max(window.__longest, e.duration);
      });
      window.__tasks.observe({ type: 'longtask' });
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
    const took = await page.evaluate(() => window.__benchNext);
    // Long tasks are reported after they end: give the observer a moment.
    const longest = await page.evaluate(() => new Promise((done) => setTimeout(() => done(window.__longest), 200)));
    longestTasks.push(longest);
    return took;
  }
  let longestTasks = [];
  const longestSince = (what) => {
    console.log(`  longest main-thread task during ${what}: ${Math.max(0, ...longestTasks).toFixed(0)} ms (tasks over 50 ms only)`);
    longestTasks = [];
  };

  await page.getByTestId('retouch-panel').getByRole('button', { name: 'Adjust', exact: true }).click();
  await page.getByRole('button', { name: /Color Grade/ }).click();
  const presets = ['Warm Sunset', 'Faded Film'];
  await page.getByRole('button', { name: presets[0], exact: true }).waitFor({ timeout: 60000 });
  const tables = [];
  for (let i = 0; i < RUNS; i++) {
    tables.push(await timed(() => page.getByRole('button', { name: presets[i % 2], exact: true }).click()));
    await page.getByRole('button', { name: /Undo/ }).click();
  }
  console.log(`table preset in the editor (12 MP, worker: decode + table + PNG encode): ${ms(tables)}`);
  longestSince('the table presets');

  await page.getByRole('button', { name: /Film Enhancement/ }).click();
  const film = [];
  for (let i = 0; i < RUNS; i++)
    film.push(await timed(() => page.getByRole('slider', { name: 'Vignette' }).fill(String(40 + (i % 2) * 20))));
  console.log(`film look render (vignette, 12 MP, decode + passes + PNG encode): ${ms(film)}`);
  longestSince('the film look renders');

  const tone = [];
  for (let i = 0; i < Math.max(RUNS, 20); i++) {
    await page.getByRole('slider', { name: 'Brightness' }).fill(String(i % 2 ? 5 : -5));
    const t = await timed(() => page.getByTestId('retouch-context-adjust').getByRole('button', { name: 'Apply', exact: true }).click());
    if (i < RUNS) tone.push(t);
  }
  console.log(`tone Apply (brightness, 12 MP, decode + filter + PNG encode): ${ms(tone)}`);
  longestSince('tone Apply');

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
