// Gallery benchmark: N outputs on the real stand-in server, measured in Debian Chromium
// through the browser's performance clock and main-thread traces: first page, each "Load
// More" up to 300 tiles (the flip's main-thread time and longest task), scrolling through
// the 300 loaded tiles (frame intervals, main-thread share) and one refreshOutputs.
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { exitIfPortTaken, launchChromium, median, origin, removeAll, root, startPelmar, tempDir } from './browserBench.mjs';

const count = Number(process.argv[2] ?? 5000);
const runs = Number(process.argv[3] ?? 7);
const PAGES = 6;
const SCROLL_FRAMES = 192;

// In the page: resolves once the selector matches `n` elements and two frames have been drawn.
const waitTiles = (n) => new Promise((resolve) => {
  const t0 = performance.now();
  const tick = () => {
    if (document.querySelectorAll('[data-filename]').length >= n) {
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - t0)));
    } else requestAnimationFrame(tick);
  };
  tick();
});

// In the page: resolves two frames after the gallery's content has grown past `height`.
const waitTaller = (height) => new Promise((resolve) => {
  const tick = () => {
    if (document.querySelector('[data-testid="gallery-view"]').scrollHeight > height) {
      requestAnimationFrame(() => requestAnimationFrame(resolve));
    } else requestAnimationFrame(tick);
  };
  tick();
});

// In the page: scrolls the gallery from top to bottom over `frames` frames; the intervals between frames.
const scrollThrough = (frames) => new Promise((resolve) => {
  const grid = document.querySelector('[data-testid="gallery-view"]');
  grid.scrollTop = 0;
  const stepPx = (grid.scrollHeight - grid.clientHeight) / frames;
  const intervals = [];
  let last = null;
  const tick = (t) => {
    if (last !== null) intervals.push(t - last);
    last = t;
    if (intervals.length >= frames) return resolve(intervals);
    grid.scrollTop += stepPx;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
});

await exitIfPortTaken();
const data = tempDir('gallery-bench');
const profile = tempDir('gallery-profile');
spawnSync('python3', [join(root, 'bench', 'gallery_seed.py'), data, String(count)], { stdio: 'inherit' });
let server;
let ctx;
try {
  server = await startPelmar(data, 0.02);
  ctx = await launchChromium(profile, { width: 1600, height: 1000 });
  const page = ctx.pages()[0] ?? (await ctx.newPage());
  await page.addInitScript(() => sessionStorage.setItem('ostrelo_show_landing', 'false'));
  const cdp = await ctx.newCDPSession(page);
  // Main-thread time from a trace: the top-level tasks of the page's renderer main thread.
  const traceStart = () => cdp.send('Tracing.start', { categories: 'toplevel,devtools.timeline', transferMode: 'ReturnAsStream' });
  /** The main thread's busy time since traceStart and its longest task, in ms. */
  async function traceMainThread() {
    const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.end');
    const { stream } = await complete;
    let text = '';
    for (;;) {
      const chunk = await cdp.send('IO.read', { handle: stream });
      text += chunk.data;
      if (chunk.eof) break;
    }
    await cdp.send('IO.close', { handle: stream });
    const parsed = JSON.parse(text);
    const events = parsed.traceEvents ?? parsed;
    const mains = new Set(events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain')
      .map((e) => `${e.pid}:${e.tid}`));
    // Nested tasks lie inside their parent; only the outermost ones count.
    const tasks = events.filter((e) => e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask' && mains.has(`${e.pid}:${e.tid}`))
      .sort((a, b) => a.ts - b.ts);
    let total = 0;
    let longest = 0;
    let end = -Infinity;
    for (const t of tasks) {
      if (t.ts >= end) {
        total += t.dur;
        longest = Math.max(longest, t.dur);
        end = t.ts + t.dur;
      }
    }
    return { total: total / 1000, longest: longest / 1000 };
  }

  const firstPage = [], refreshTask = [], refreshWall = [];
  const flipTask = [], flipLongest = [], lastFlipTask = [], lastFlipLongest = [];
  const scrollSlow = [], scrollWorst = [], scrollBusy = [];
  for (let run = 0; run < runs; run++) {
    await page.goto(`${origin}/`);
    const gallery = page.getByRole('button', { name: 'Gallery', exact: true });
    await gallery.waitFor({ state: 'visible', timeout: 20000 });
    await page.waitForLoadState('networkidle');

    const [, tFirst] = await Promise.all([gallery.click(), page.evaluate(waitTiles, 1)]);
    firstPage.push(tFirst);
    // Each flip: from the click on "Load More" until the longer grid is drawn.
    const more = page.getByRole('button', { name: 'Load More' });
    for (let flip = 1; flip < PAGES; flip++) {
      await more.scrollIntoViewIfNeeded();
      await page.waitForTimeout(200);
      const height = await page.getByTestId('gallery-view').evaluate((el) => el.scrollHeight);
      await traceStart();
      await Promise.all([more.click(), page.evaluate(waitTaller, height)]);
      const { total, longest } = await traceMainThread();
      if (flip === 1) {
        flipTask.push(total);
        flipLongest.push(longest);
      } else if (flip === PAGES - 1) {
        lastFlipTask.push(total);
        lastFlipLongest.push(longest);
      }
    }

    // Scrolling through every loaded tile, one step a frame; an interval over 17.5 ms is a frame
    // that took over 16 ms and missed its vsync (frames come every 16.7 ms).
    await page.waitForTimeout(300);
    await traceStart();
    const wallStart = Date.now();
    const intervals = await page.evaluate(scrollThrough, SCROLL_FRAMES);
    const scrollWall = Date.now() - wallStart;
    const { total: scrollMain } = await traceMainThread();
    scrollSlow.push(intervals.filter((ms) => ms > 17.5).length);
    scrollWorst.push(Math.max(...intervals));
    scrollBusy.push((100 * scrollMain) / scrollWall);
    await page.getByTestId('gallery-view').evaluate((el) => { el.scrollTop = 0; });

    const before = await page.getByTestId('gallery-count').textContent();
    await page.waitForTimeout(300);
    await traceStart();
    const wall0 = Date.now();
    // Saving a picture makes the server announce a new output; the page then refreshes the list.
    const tiny = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC';
    await fetch(`${origin}/api/brisquel/save`, { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ image_b64: tiny, instruction: 'bench' }) });
    await page.waitForFunction((b) => document.querySelector('[data-testid=gallery-count]')?.textContent !== b, before, { timeout: 20000 });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    refreshWall.push(Date.now() - wall0);
    refreshTask.push((await traceMainThread()).total);
  }
  const fmt = (xs, unit = 'ms') => `${median(xs).toFixed(1)} ${unit} (runs: ${xs.map((x) => x.toFixed(0)).join(', ')})`;
  console.log(`gallery with ${count}+ outputs, ${runs} runs, medians`);
  console.log(`  first page rendered:          ${fmt(firstPage)}`);
  console.log(`  flip 50 -> 100, main-thread time: ${fmt(flipTask)}; longest task ${fmt(flipLongest)}`);
  console.log(`  flip ${(PAGES - 1) * 50} -> ${PAGES * 50}, main-thread time: ${fmt(lastFlipTask)}; longest task ${fmt(lastFlipLongest)}`);
  console.log(`  scrolling ${PAGES * 50} loaded tiles over ${SCROLL_FRAMES} frames: frames over 16 ms (interval over 17.5 ms) ${fmt(scrollSlow, '')}; worst frame ${fmt(scrollWorst)}; main thread busy ${fmt(scrollBusy, '%')}`);
  console.log(`  one refreshOutputs, main-thread task time: ${fmt(refreshTask)}`);
  console.log(`  one refreshOutputs, event to repaint (wall): ${fmt(refreshWall)}`);
} finally {
  await ctx?.close();
  server?.kill();
  removeAll(data, profile);
}
