// The retouch editor's pixel work on a 12-megapixel picture in Chromium: the table pass's
// throughput (the pass the worker runs: the WebAssembly kernel over bands in workers, one
// per core up to four; the kernel on one thread; applyLut3D, the fallback without
// WebAssembly SIMD) beside ffmpeg's lut3d (8-bit, one thread) on the same picture and table, table presets, film-look
// renders and tone Applies through the editor (each until the canvas on screen draws the
// new picture) with the longest main-thread task of each from a trace, and the page's JS
// heap after 20 history steps. Medians over RUNS runs. bench/retouch.sh pins it all
// (Chromium, its workers and ffmpeg) to two cores; the last line compares the banded pass
// with ffmpeg.
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  exitIfPortTaken,
  launchChromium,
  mainTasks,
  mainThreadTracer,
  origin,
  removeAll,
  startPelmar,
  tempDir,
} from '../../bench/browserBench.mjs';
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
  const sources = modelSources(['cube', 'lut3d', 'lut3dWasm', 'lutBands', 'random', 'worker/lutBandWorker']);
  const kernel = readFileSync(join(import.meta.dirname, '..', 'retouch', 'model', 'lut3d.wasm'));
  await page.route(`${origin}/__bench/*`, (route) => {
    const name = route.request().url().split('/').pop();
    return name === 'lut3d.wasm'
      ? route.fulfill({ contentType: 'application/wasm', body: kernel })
      : route.fulfill({ contentType: 'text/javascript', body: sources[name] });
  });
  // The moment the editor's canvases draw a picture they were handed (the first of them).
  await page.addInitScript(() => {
    const draw = CanvasRenderingContext2D.prototype.drawImage;
    const editor = ['retouch-image', 'retouch-view'];
    CanvasRenderingContext2D.prototype.drawImage = function (source, ...rest) {
      if (source instanceof ImageBitmap && editor.includes(this.canvas.dataset.testid)) window.__drawn?.(performance.now());
      return draw.call(this, source, ...rest);
    };
  });
  await page.goto(`${origin}/`);
  await page.locator('[data-testid="landing"] button[data-mode="brisquel"]').click({ timeout: 20000 });

  // The same picture and table as ffmpeg gets, made in the page by the same code.
  await page.evaluate(
    async ({ cube, makePicture, width, height }) => {
      const { parseCubeLut } = await import('/__bench/cube.mjs');
      const { applyLut3D } = await import('/__bench/lut3d.mjs');
      const { lut3dWasmPass } = await import('/__bench/lut3dWasm.mjs');
      const { bandedLutPass, bandRunner, bandThreads } = await import('/__bench/lutBands.mjs');
      const wasmPass = await lut3dWasmPass(await (await fetch('/__bench/lut3d.wasm')).arrayBuffer());
      if (!wasmPass) throw new Error('The WebAssembly table pass did not load');
      const { parkMillerRandom } = await import('/__bench/random.mjs');
      const rgb = new Function('parkMillerRandom', 'WIDTH', 'HEIGHT', `return (${makePicture})(parkMillerRandom)`)(
        parkMillerRandom,
        width,
        height,
      );
      const rgba = new Uint8ClampedArray(width * height * 4);
      for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) rgba.set([rgb[i], rgb[i + 1], rgb[i + 2], 255], j);
      const lut = parseCubeLut(cube);
      // The pixel worker's bands, started as it starts them.
      const threads = bandThreads(navigator.hardwareConcurrency);
      const helpers = Array.from({ length: threads - 1 }, () =>
        bandRunner(new Worker('/__bench/lutBandWorker.mjs', { type: 'module' }), '/__bench/lut3d.wasm'),
      );
      // Until a helper says it is ready its band runs here: wait for each.
      for (const run of helpers)
        while (
          !(await run(new Uint8ClampedArray(4), lut, 'bench').then(
            () => true,
            () => false,
          ))
        )
          await new Promise((done) => setTimeout(done, 50));
      // As the worker runs it: from the held pixels into others.
      const banded = (pixels, _lut, into) => bandedLutPass(pixels, width, lut, 'bench', wasmPass, helpers, into);
      const passes = { banded, wasm: wasmPass, js: applyLut3D };
      applyLut3D(rgba.slice(), lut);
      wasmPass(rgba.slice(), lut);
      await banded(rgba, lut, rgba.slice());
      window.__threads = threads;
      window.__lutPass = async (kind) => {
        const pixels = rgba.slice();
        // The worker's spare answer: made and touched before the pass, as the worker does while it waits.
        const into = kind === 'banded' ? new Uint8ClampedArray(pixels.length).fill(0) : pixels;
        const t0 = performance.now();
        await passes[kind](pixels, lut, into);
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
  // The worker runs the WebAssembly pass; applyLut3D is where the engine lacks it.
  const bandTimes = [];
  const wasmTimes = [];
  const lutTimes = [];
  const tool = [];
  for (let i = 0; i < RUNS; i++) {
    bandTimes.push(await page.evaluate(() => window.__lutPass('banded')));
    tool.push((ffmpegSeconds(rawPath, `lut3d=file=${cubePath}:interp=trilinear`) - ffmpegSeconds(rawPath, 'null')) * 1000);
    wasmTimes.push(await page.evaluate(() => window.__lutPass('wasm')));
    lutTimes.push(await page.evaluate(() => window.__lutPass('js')));
  }
  const threads = await page.evaluate(() => window.__threads);
  const cores = process.env.RETOUCH_BENCH_CORES ?? 'not pinned';
  const mp = (WIDTH * HEIGHT) / 1e6;
  const rate = (times) => mp / (median(times) / 1000);
  const toolRate = rate(tool);
  const tablePass = `table pass, WebAssembly in ${threads} bands (the worker's pass), in Chromium (${WIDTH}x${HEIGHT}, size 33, cores ${cores})`;
  console.log(`${tablePass}: ${ms(bandTimes)}, ${rate(bandTimes).toFixed(1)} MP/s`);
  console.log(`table pass, WebAssembly on one thread: ${ms(wasmTimes)}, ${rate(wasmTimes).toFixed(1)} MP/s`);
  console.log(`applyLut3D (the fallback without WebAssembly SIMD): ${ms(lutTimes)}, ${rate(lutTimes).toFixed(1)} MP/s`);
  console.log(`ffmpeg lut3d (8-bit, trilinear, 1 thread): ${ms(tool)}, ${toolRate.toFixed(1)} MP/s`);
  console.log(`ratio WebAssembly on one thread / ffmpeg: ${(rate(wasmTimes) / toolRate).toFixed(2)}`);
  console.log(`ratio applyLut3D (fallback) / ffmpeg: ${(rate(lutTimes) / toolRate).toFixed(2)}`);

  await page.getByRole('button', { name: 'Download', exact: true }).waitFor({ timeout: 120000 });
  const cdp = await page.context().newCDPSession(page);
  const tracer = mainThreadTracer(cdp);
  /** Milliseconds from `act` to the canvas drawing the next picture; it answers once that frame is on screen. */
  async function timed(act) {
    await page.evaluate(() => {
      const t0 = performance.now();
      window.__benchNext = new Promise((done) => {
        window.__drawn = (t) => {
          window.__drawn = null;
          done(t - t0);
        };
      });
    });
    await act();
    return page.evaluate(async () => {
      const t = await window.__benchNext;
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      return t;
    });
  }
  /**
   * Runs `op(i)` `count` times under a trace, answering what each answers, and prints the
   * longest top-level task of the page's main thread during each: median and max.
   */
  async function traced(what, count, op) {
    await tracer.start();
    const answers = [];
    for (let i = 0; i < count; i++) {
      await page.evaluate(() => console.timeStamp('bench-op'));
      answers.push(await op(i));
    }
    const events = await tracer.stopEvents();
    const tasks = mainTasks(events);
    const starts = events
      .filter((e) => e.name === 'TimeStamp' && e.args?.data?.message === 'bench-op')
      .map((e) => e.ts)
      .sort((a, b) => a - b);
    const longest = (key) =>
      starts.map((from, i) => Math.max(0, ...tasks.filter((t) => t.ts >= from && t.ts < (starts[i + 1] ?? Infinity)).map((t) => t[key])));
    const wall = longest('ms');
    console.log(
      `  longest main-thread task of each ${what} (trace, ${wall.length}): median ${median(wall).toFixed(0)} ms, ` +
        `max ${Math.max(...wall).toFixed(0)} ms wall (max ${Math.max(...longest('cpuMs')).toFixed(0)} ms thread time); ` +
        `${wall.filter((ms) => ms > 50).length} over 50 ms`,
    );
    return answers;
  }

  await page.getByTestId('retouch-panel').getByRole('button', { name: 'Adjust', exact: true }).click();
  await page.getByRole('button', { name: /Color Grade/ }).click();
  const presets = ['Warm Sunset', 'Faded Film'];
  await page.getByRole('button', { name: presets[0], exact: true }).waitFor({ timeout: 60000 });
  const tables = await traced('table preset and its Undo', RUNS, async (i) => {
    const t = await timed(() => page.getByRole('button', { name: presets[i % 2], exact: true }).click());
    await timed(() => page.getByRole('button', { name: /Undo/ }).click());
    return t;
  });
  console.log(
    `table preset in the editor, click to the picture on screen (12 MP, banded in the worker, which holds the picture): ${ms(tables)}`,
  );

  await page.getByRole('button', { name: /Film Enhancement/ }).click();
  const film = await traced('film look render', RUNS, (i) =>
    timed(() => page.getByRole('slider', { name: 'Vignette' }).fill(String(40 + (i % 2) * 20))),
  );
  console.log(`film look render (vignette, 12 MP, in the worker): ${ms(film)}`);

  // More Applies than runs: about one in twenty used to hold the page at its commit.
  const tone = await traced('tone Apply', Math.max(RUNS, 20), async (i) => {
    await page.getByRole('slider', { name: 'Brightness' }).fill(String(i % 2 ? 5 : -5));
    return timed(() => page.getByTestId('retouch-context-adjust').getByRole('button', { name: 'Apply', exact: true }).click());
  });
  console.log(`tone Apply (brightness, 12 MP, in the worker): ${ms(tone)}`);

  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('Performance.enable');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const heap = metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? 0;
  console.log(
    `JS heap after 20 history steps of the 12 MP picture (the pictures are bitmaps outside it): ${(heap / 2 ** 20).toFixed(0)} MiB`,
  );
  console.log(
    `${tablePass}: median ${median(bandTimes).toFixed(0)} ms; reference ffmpeg lut3d, 1 thread, same cores: ` +
      `median ${median(tool).toFixed(0)} ms; ratio ${(rate(bandTimes) / toolRate).toFixed(2)}; click to screen ${median(tables).toFixed(0)} ms`,
  );
} finally {
  await browser.close();
  server.kill('SIGTERM');
  removeAll(scratch, dataDir, profile);
}
