// Gallery benchmark: N outputs on the real stand-in server, measured in Debian Chromium
// through the browser's performance clock and the DevTools task counters.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(join(root, 'frontend', 'package.json'))('playwright-core');
const count = Number(process.argv[2] ?? 5000);
const runs = Number(process.argv[3] ?? 7);
const origin = 'http://localhost:8000';

const portTaken = () =>
  new Promise((resolve) => {
    const s = net.connect(8000, '127.0.0.1');
    s.once('connect', () => (s.destroy(), resolve(true)));
    s.once('error', () => resolve(false));
  });

async function until(what, check, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await check().catch(() => false)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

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

if (await portTaken()) {
  console.error('port 8000 is already in use; stop the other server first');
  process.exit(2);
}
const data = mkdtempSync(join(tmpdir(), 'ostrelo-gallery-bench-'));
const profile = mkdtempSync(join(tmpdir(), 'ostrelo-gallery-profile-'));
spawnSync('python3', [join(root, 'bench', 'gallery_seed.py'), data, String(count)], { stdio: 'inherit' });
const server = spawn('python3', ['-m', 'pelmar.server'], {
  cwd: root,
  env: { ...process.env, PELMAR_DATA_DIR: data, PELMAR_WARMUP_SECONDS: '0', PELMAR_STEP_SECONDS: '0.02' },
  stdio: ['ignore', 'ignore', 'inherit'],
});
let ctx;
try {
  await until('the server', async () => (await fetch(`${origin}/api/app-status`)).ok, 20000);
  ctx = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1600, height: 1000 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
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
  server.kill();
  rmSync(data, { recursive: true, force: true });
  rmSync(profile, { recursive: true, force: true });
}
