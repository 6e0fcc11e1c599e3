// Gallery benchmark: N outputs on the real stand-in server, measured in Debian Chromium
// through the browser's performance clock and the DevTools task counters.
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { exitIfPortTaken, launchChromium, median, origin, removeAll, root, startPelmar, tempDir } from './browserBench.mjs';

const count = Number(process.argv[2] ?? 5000);
const runs = Number(process.argv[3] ?? 7);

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
  async function traceMainThreadMs() {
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
    let end = -Infinity;
    for (const t of tasks) {
      if (t.ts >= end) {
        total += t.dur;
        end = t.ts + t.dur;
      }
    }
    return total / 1000;
  }

  const firstPage = [], forward = [], refreshTask = [], refreshWall = [];
  for (let run = 0; run < runs; run++) {
    await page.goto(`${origin}/`);
    const gallery = page.getByRole('button', { name: 'Gallery', exact: true });
    await gallery.waitFor({ state: 'visible', timeout: 20000 });
    await page.waitForLoadState('networkidle');

    const [, tFirst] = await Promise.all([gallery.click(), page.evaluate(waitTiles, 50)]);
    firstPage.push(tFirst);
    const more = page.getByRole('button', { name: 'Load More' });
    const [, tMore] = await Promise.all([more.click(), page.evaluate(waitTiles, 100)]);
    forward.push(tMore);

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
    refreshTask.push(await traceMainThreadMs());
  }
  const fmt = (xs) => `${median(xs).toFixed(1)} ms (runs: ${xs.map((x) => x.toFixed(0)).join(', ')})`;
  console.log(`gallery with ${count}+ outputs, ${runs} runs, medians`);
  console.log(`  first page rendered:          ${fmt(firstPage)}`);
  console.log(`  page forward (50 -> 100):     ${fmt(forward)}`);
  console.log(`  one refreshOutputs, main-thread task time: ${fmt(refreshTask)}`);
  console.log(`  one refreshOutputs, event to repaint (wall): ${fmt(refreshWall)}`);
} finally {
  await ctx?.close();
  server?.kill();
  removeAll(data, profile);
}
