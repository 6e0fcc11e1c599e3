// Gallery benchmark: N outputs on the real stand-in server, measured in Debian Chromium
// through the browser's performance clock and main-thread traces: first page, each "Load
// More" up to 300 tiles (the flip's main-thread time and longest task, and the frames it
// drops), scrolling through the 300 loaded tiles (frame intervals, main-thread share) and one
// new output shown. The reference, interleaved in each run: a plain grid page of the same
// origin showing the same tiles of the same records and files (a picture, a video at 0.5 s,
// a note for a sound), 50 more at each "Load More".
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { exitIfPortTaken, launchChromium, median, origin, removeAll, root, startPelmar, tempDir } from './browserBench.mjs';

const count = Number(process.argv[2] ?? 5000);
const runs = Number(process.argv[3] ?? 7);
const PAGES = 6;
const SCROLL_FRAMES = 192;
// Frames are counted from a flip's click for this long: the new tiles' pictures and video frames come in too.
const FLIP_WINDOW_MS = 1000;
const VSYNC_MS = 1000 / 60;

const PLAIN_GRID_URL = `${origin}/bench-plain-grid`;
const PLAIN_GRID_PAGE = `<!doctype html><meta charset="utf-8"><title>plain grid</title><style>
body { margin: 0; background: #0f0f0f; color: #aaa; font: 12px sans-serif; }
main { height: 100vh; overflow-y: auto; padding: 16px 20px; box-sizing: border-box; }
.grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(160px, 1fr)); gap: 8px; }
.tile { position: relative; aspect-ratio: 1 / 1; border-radius: 8px; overflow: hidden; background: #1f1f1f; }
.tile img, .tile video { width: 100%; height: 100%; object-fit: cover; display: block; pointer-events: none; }
.audio { height: 100%; display: flex; flex-direction: column; align-items: center; justify-content: center; gap: 6px; }
button { display: block; margin: 16px auto; padding: 8px 20px; }
</style><main data-testid="gallery-view"><div class="grid" id="grid"></div><button type="button" id="more">Load More</button></main>
<script>
let outputs = [];
let shown = 0;
const grid = document.getElementById('grid');
function page() {
  const tiles = document.createDocumentFragment();
  for (const o of outputs.slice(shown, shown + 50)) {
    const tile = document.createElement('div');
    tile.className = 'tile';
    tile.dataset.filename = o.filename;
    const url = '/api/outputs/' + o.filename;
    if (o.type === 'audio') {
      tile.innerHTML = '<div class="audio"><span>&#9835;</span><span></span></div>';
      tile.querySelector('span + span').textContent = o.submode || 'audio';
    } else if (o.type === 'video') {
      const video = document.createElement('video');
      video.muted = true;
      video.preload = 'metadata';
      video.src = url + '#t=0.5';
      tile.append(video);
    } else {
      const img = document.createElement('img');
      img.loading = 'lazy';
      img.decoding = 'async';
      img.src = url;
      tile.append(img);
    }
    tiles.append(tile);
  }
  grid.append(tiles);
  shown += 50;
}
fetch('/api/outputs').then((r) => r.json()).then((answer) => { outputs = answer.outputs; page(); });
document.getElementById('more').onclick = page;
</script>`;

// In the page: notes every frame's interval from now on, until __framesStop() hands them back.
const recordFrames = () => {
  const gaps = [];
  let last = null;
  let on = true;
  const tick = (t) => {
    if (last !== null) gaps.push(t - last);
    last = t;
    if (on) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  // With `mark`: the intervals so far, and recording goes on afresh; else the rest, and it ends.
  window.__framesStop = (mark) => {
    const taken = gaps.splice(0);
    if (!mark) on = false;
    return taken;
  };
};

/** Frames missed: an interval of k vsyncs drops k - 1 of them. */
const dropped = (gaps) => gaps.reduce((sum, gap) => sum + Math.max(0, Math.round(gap / VSYNC_MS) - 1), 0);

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
  const flipDrops = [], flipDropsAfter = [], flipWorst = [], plainDrops = [], plainDropsAfter = [], plainWorst = [];
  await page.route(PLAIN_GRID_URL, (route) => route.fulfill({ contentType: 'text/html', body: PLAIN_GRID_PAGE }));

  /**
   * One "Load More": the main thread's time and longest task from the click until the longer
   * grid is drawn, the frames dropped meanwhile, and those dropped in the rest of the second
   * after the click, while the new tiles' pictures and video frames come in.
   */
  async function flipOnce(more, height) {
    await traceStart();
    await page.evaluate(recordFrames);
    const clicked = Date.now();
    await Promise.all([more.click(), page.evaluate(waitTaller, height)]);
    const drawn = await page.evaluate(() => window.__framesStop(true));
    const { total, longest } = await traceMainThread();
    await page.waitForTimeout(Math.max(0, FLIP_WINDOW_MS - (Date.now() - clicked)));
    const after = await page.evaluate(() => window.__framesStop());
    return { total, longest, during: dropped(drawn), after: dropped(after) };
  }

  /** The five flips from 50 tiles: frames dropped and the longest task over all; `each` sees every flip's figures. */
  async function flipAll(each = () => undefined) {
    const more = page.getByRole('button', { name: 'Load More' });
    const drops = { during: 0, after: 0 };
    let longest = 0;
    for (let flip = 1; flip < PAGES; flip++) {
      await more.scrollIntoViewIfNeeded();
      await page.waitForTimeout(200);
      const height = await page.getByTestId('gallery-view').evaluate((el) => el.scrollHeight);
      const flipped = await flipOnce(more, height);
      drops.during += flipped.during;
      drops.after += flipped.after;
      longest = Math.max(longest, flipped.longest);
      each(flip, flipped);
    }
    return { drops, longest };
  }

  /** The plain grid through the same five flips. */
  async function plainFlips() {
    await page.goto(PLAIN_GRID_URL);
    await page.evaluate(waitTiles, 50);
    return flipAll();
  }
  const plainRun = async () => {
    const plain = await plainFlips();
    plainDrops.push(plain.drops.during);
    plainDropsAfter.push(plain.drops.after);
    plainWorst.push(plain.longest);
  };
  for (let run = 0; run < runs; run++) {
    // The reference goes first in every other run, so neither always meets a warmer machine.
    if (run % 2) await plainRun();
    await page.goto(`${origin}/`);
    const gallery = page.getByRole('button', { name: 'Gallery', exact: true });
    await gallery.waitFor({ state: 'visible', timeout: 20000 });
    await page.waitForLoadState('networkidle');

    const [, tFirst] = await Promise.all([gallery.click(), page.evaluate(waitTiles, 1)]);
    firstPage.push(tFirst);
    // Each flip: from the click on "Load More" until the longer grid is drawn.
    const { drops, longest: flipsLongest } = await flipAll((flip, { total, longest }) => {
      if (flip === 1) {
        flipTask.push(total);
        flipLongest.push(longest);
      } else if (flip === PAGES - 1) {
        lastFlipTask.push(total);
        lastFlipLongest.push(longest);
      }
    });

    flipDrops.push(drops.during);
    flipDropsAfter.push(drops.after);
    flipWorst.push(flipsLongest);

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
    // Saving a picture makes the server announce a new output; the page adds the record it carries.
    const tiny = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC';
    await fetch(`${origin}/api/brisquel/save`, { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ image_b64: tiny, instruction: 'bench' }) });
    await page.waitForFunction((b) => document.querySelector('[data-testid=gallery-count]')?.textContent !== b, before, { timeout: 20000 });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    refreshWall.push(Date.now() - wall0);
    refreshTask.push((await traceMainThread()).total);
    if (!(run % 2)) await plainRun();
  }
  const fmt = (xs, unit = 'ms') => `${median(xs).toFixed(1)} ${unit} (runs: ${xs.map((x) => x.toFixed(0)).join(', ')})`;
  console.log(`gallery with ${count}+ outputs, ${runs} runs, medians`);
  console.log(`  first page rendered:          ${fmt(firstPage)}`);
  console.log(`  flips 50 -> ${PAGES * 50}: frames dropped while drawn ${fmt(flipDrops, '')}, in the rest of each second ${fmt(flipDropsAfter, '')}; longest task ${fmt(flipWorst)}`);
  console.log(`  flip 50 -> 100, main-thread time: ${fmt(flipTask)}; longest task ${fmt(flipLongest)}`);
  console.log(`  flip ${(PAGES - 1) * 50} -> ${PAGES * 50}, main-thread time: ${fmt(lastFlipTask)}; longest task ${fmt(lastFlipLongest)}`);
  console.log(`  scrolling ${PAGES * 50} loaded tiles over ${SCROLL_FRAMES} frames: frames over 16 ms (interval over 17.5 ms) ${fmt(scrollSlow, '')}; worst frame ${fmt(scrollWorst)}; main thread busy ${fmt(scrollBusy, '%')}`);
  console.log(`  one new output, main-thread task time: ${fmt(refreshTask)}`);
  console.log(`  one new output, event to repaint (wall): ${fmt(refreshWall)}`);
  console.log(`  plain grid of the same tiles, flips 50 -> ${PAGES * 50}: frames dropped while drawn ${fmt(plainDrops, '')}, in the rest of each second ${fmt(plainDropsAfter, '')}; longest task ${fmt(plainWorst)}`);
  console.log(
    `gallery flips 50 -> ${PAGES * 50} with ${count}+ outputs against a plain grid of the same tiles (${runs} interleaved runs, medians): ` +
      `frames dropped while drawn ${median(flipDrops)} vs ${median(plainDrops)} (${(median(flipDrops) - median(plainDrops)).toFixed(1)} more), ` +
      `in the whole second of each flip ${median(flipDrops.map((d, i) => d + flipDropsAfter[i]))} vs ${median(plainDrops.map((d, i) => d + plainDropsAfter[i]))}; ` +
      `longest task ${median(flipWorst).toFixed(0)} vs ${median(plainWorst).toFixed(0)} ms`,
  );
} finally {
  await ctx?.close();
  server?.kill();
  removeAll(data, profile);
}
