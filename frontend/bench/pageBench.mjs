// Page benchmark: built script and style sheet sizes (raw and Brotli), Chromium's time from
// navigation to the landing page, and the live queue: 1,000 "item_updated" events of 20
// running jobs within one second (bare, and with the preview pictures the server lets
// through), published by the real server's queue and event hub (bench/event_burst.py, on
// port 8000, which also serves the page). The studio with a mode open (BENCH_MODES, Imagine by
// default) is measured against a page of the same origin that only parses the same events:
// the renderer main thread's top-level tasks in a trace over the burst, as wall time and as
// thread (CPU) time. The bare burst once more on a busy core: the browser on one core shared
// with a busy loop (as beside a model running on the same machine), where every task of the
// page waits its turn for the core; the longest task of any run is shown too. Medians over
// BENCH_RUNS interleaved runs (BENCH_VARIANTS=bare,previews,busy picks bursts); the ratios on
// the last line.
import { readdirSync, readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { brotliCompressSync, constants } from 'node:zlib';
import { chromium } from 'playwright-core';
import { busyCore, mainThreadTracer } from '../../bench/browserBench.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const EVENTS = 1000;
const BURST_MS = 1000;
const JOBS = 20;
// After the last event: the page's last run of updates (at most every 250 ms) and its frame are inside the window.
const SETTLE_MS = 400;
const REPO = resolve(import.meta.dirname, '..', '..');
const DIST = resolve(REPO, 'frontend', 'dist');
const FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const brotli = (bytes) => brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

function sizes() {
  const assets = readdirSync(join(DIST, 'assets'));
  const pick = (pattern) => assets.find((name) => pattern.test(name));
  return [
    ['script', pick(/^index-.*\.js$/)],
    ['style sheet', pick(/^index-.*\.css$/)],
  ].map(([label, name]) => {
    const bytes = readFileSync(join(DIST, 'assets', name));
    return { label, name, raw: bytes.length, brotli: brotli(bytes) };
  });
}

/** The real server on port 8000 with the burst on demand (bench/event_burst.py). */
async function startServer() {
  const child = spawn(process.env.PYTHON ?? 'python3', [join(REPO, 'bench', 'event_burst.py')], {
    cwd: REPO,
    env: { ...process.env, PYTHONPATH: REPO },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const lines = createInterface({ input: child.stdout });
  const next = () =>
    new Promise((done, fail) => {
      const onLine = (line) => (child.off('exit', onExit), done(line));
      const onExit = (code) => (lines.off('line', onLine), fail(new Error(`bench/event_burst.py ended (${code})`)));
      lines.once('line', onLine);
      child.once('exit', onExit);
    });
  if ((await next()) !== 'ready') throw new Error('bench/event_burst.py did not start');
  return {
    /** Resolves once the server has published the whole burst. */
    async burst(previews) {
      child.stdin.write(previews ? 'burst previews\n' : 'burst\n');
      if ((await next()) !== 'sent') throw new Error('bench/event_burst.py: no burst');
    },
    stop: () => child.stdin.end(),
  };
}

// The reference: a page of the same origin that only parses what the stream brings.
const PARSE_ONLY_URL = 'http://localhost:8000/bench-parse-only';
const PARSE_ONLY_PAGE = `<!doctype html><meta charset="utf-8"><title>parse only</title><script>
window.parsed = 0;
new EventSource('/api/events').onmessage = (message) => {
  if (JSON.parse(message.data).type === 'item_updated') window.parsed++;
};
</script>`;

/** BENCH_PROFILE=1: the functions with the most self time during the burst. */
function printHotspots(profile) {
  const self = new Map();
  const interval = (profile.endTime - profile.startTime) / Math.max(1, profile.samples.length) / 1000;
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  for (const id of profile.samples) {
    const { functionName, url, lineNumber } = byId.get(id).callFrame;
    const key = `${functionName || '(anonymous)'} ${url.split('/').pop()}:${lineNumber}`;
    self.set(key, (self.get(key) ?? 0) + interval);
  }
  for (const [key, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 15)) console.log(`  ${ms.toFixed(1)} ms  ${key}`);
}

async function metric(cdp, name) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((entry) => entry.name === name)?.value ?? 0;
}

/**
 * One page through one burst: the studio with `mode` open, or the parse-only reference
 * (mode null). The main thread's top-level tasks from a trace over the burst and the settle
 * after it: their wall time and their thread (CPU) time, in ms and as a share of the window.
 */
async function oneRun(server, mode, { previews, busy, idle }) {
  const profile = mkdtempSync(join(tmpdir(), 'chromium-bench-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: busy ? busy.executablePath : (process.env.CHROMIUM ?? '/usr/bin/chromium'),
    headless: true,
    viewport: { width: 1440, height: 900 },
    args: FLAGS,
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    let landingMs = null;
    let idleMs = null;
    const cdp = await context.newCDPSession(page);
    if (mode === null) {
      await page.route(PARSE_ONLY_URL, (route) => route.fulfill({ contentType: 'text/html', body: PARSE_ONLY_PAGE }));
      await page.goto(PARSE_ONLY_URL);
      await page.waitForFunction(() => typeof window.parsed === 'number');
    } else {
      await page.goto('http://localhost:8000/');
      const handle = await page.waitForFunction(() => document.querySelector('[data-testid="landing"]') && performance.now(), null, {
        polling: 'raf',
        timeout: 20_000,
      });
      landingMs = await handle.jsonValue();
      await page.locator(`[data-testid="landing"] button[data-mode="${mode}"]`).click();
      await page.locator('[data-testid="landing"]').waitFor({ state: 'detached' });
      // Only the bare burst reports the idle second; the page is already quiet without it (a few ms).
      if (idle) {
        await cdp.send('Performance.enable');
        const idleBefore = await metric(cdp, 'TaskDuration');
        await page.waitForTimeout(BURST_MS);
        idleMs = ((await metric(cdp, 'TaskDuration')) - idleBefore) * 1000;
      }
    }
    busy?.start();
    // The stream is open once the server counts it; a quiet moment before the burst.
    await page.waitForTimeout(500);
    const profiling = process.env.BENCH_PROFILE === '1' && mode !== null;
    if (profiling) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
      await cdp.send('Profiler.start');
    }
    const tracer = mainThreadTracer(cdp);
    await tracer.start();
    const wall0 = performance.now();
    await server.burst(previews);
    await page.waitForTimeout(SETTLE_MS);
    const windowMs = performance.now() - wall0;
    const tasks = await tracer.stopTasks();
    busy?.stop();
    if (profiling) printHotspots((await cdp.send('Profiler.stop')).profile);
    // Within the window: every event parsed, or every job listed and the last step shown.
    const check =
      mode === null
        ? await page.evaluate(() => window.parsed)
        : await page.evaluate(() =>
            [
              document.querySelector('[data-testid="status-count"]')?.textContent,
              document.querySelector('[data-testid="generation-progress"] [role="progressbar"]')?.getAttribute('aria-valuenow'),
            ].join(' at '),
          );
    if (check !== (mode === null ? EVENTS : `${JOBS} / ${JOBS} at 100`)) throw new Error(`the page did not take the burst: ${check}`);
    const busyMs = tasks.reduce((sum, task) => sum + task.ms, 0);
    const cpuMs = tasks.reduce((sum, task) => sum + task.cpuMs, 0);
    const longestMs = Math.max(0, ...tasks.map((task) => task.ms));
    return { landingMs, idleMs, busyMs, cpuMs, longestMs, share: (100 * busyMs) / windowMs };
  } finally {
    busy?.stop();
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const fmt = (n) => n.toLocaleString('en-US');
for (const { label, name, raw, brotli: compressed } of sizes()) {
  console.log(`page ${label} ${name}: ${fmt(raw)} bytes raw, ${fmt(compressed)} bytes Brotli (q11)`);
}
const server = await startServer();
const launchers = mkdtempSync(join(tmpdir(), 'chromium-launcher-'));
const busy = busyCore(launchers);
const results = new Map();
const note = (key, run) => results.set(key, [...(results.get(key) ?? []), run]);
const modes = (process.env.BENCH_MODES ?? 'image').split(',');
const variants = [
  { key: 'bare', tag: '', previews: false, busy: null, idle: true },
  { key: 'previews', tag: ', with previews', previews: true, busy: null, idle: false },
  { key: 'busy', tag: `, on a busy core (${busy.core}, browser ranked as ${busy.footing})`, previews: false, busy, idle: false },
].filter(({ key }) => !process.env.BENCH_VARIANTS || process.env.BENCH_VARIANTS.split(',').includes(key));
try {
  // Each run takes every page through each burst, the reference first in one run and last
  // in the next, so neither always meets a warmer machine.
  for (let i = 0; i < RUNS; i++) {
    for (const variant of variants) {
      const pages = [null, ...modes];
      for (const mode of i % 2 ? pages.reverse() : pages) note(`${mode}|${variant.key}`, await oneRun(server, mode, variant));
    }
  }
} finally {
  busy.stop();
  server.stop();
  rmSync(launchers, { recursive: true, force: true });
}
const med = (runs, key) => median(runs.map((run) => run[key]));
const show = (runs, key, digits = 0) => runs.map((run) => run[key].toFixed(digits)).join(', ');
const lastLines = [];
for (const { key, tag: burstTag, busy: starved } of variants) {
  const reference = results.get(`null|${key}`);
  const worst = (runs) => Math.max(...runs.map((run) => run.longestMs));
  const longest = (runs) => (starved ? `; longest task ${worst(runs).toFixed(0)} ms (runs: ${show(runs, 'longestMs')})` : '');
  console.log(
    `[parse-only page${burstTag}] main thread over ${EVENTS} item_updated events in ${BURST_MS} ms (+${SETTLE_MS} ms): ` +
      `busy ${med(reference, 'busyMs').toFixed(0)} ms (runs: ${show(reference, 'busyMs')}), ${med(reference, 'share').toFixed(1)} %; CPU ${med(reference, 'cpuMs').toFixed(0)} ms` +
      longest(reference),
  );
  for (const mode of modes) {
    const runs = results.get(`${mode}|${key}`);
    const tag = `[mode ${mode}${burstTag}]`;
    if (key === 'bare') {
      console.log(
        `${tag} Chromium navigation to landing shown: median ${med(runs, 'landingMs').toFixed(0)} ms (runs: ${show(runs, 'landingMs')})`,
      );
      console.log(`${tag} main-thread time of an idle ${BURST_MS} ms: median ${med(runs, 'idleMs').toFixed(0)} ms`);
    }
    console.log(
      `${tag} main thread over the same burst: busy ${med(runs, 'busyMs').toFixed(0)} ms (runs: ${show(runs, 'busyMs')}), ` +
        `${med(runs, 'share').toFixed(1)} %; CPU ${med(runs, 'cpuMs').toFixed(0)} ms (runs: ${show(runs, 'cpuMs')})` +
        longest(runs),
    );
    const longestOfAll = starved ? `, longest task ${worst(runs).toFixed(0)} vs ${worst(reference).toFixed(0)} ms` : '';
    lastLines.push(
      `${mode}${burstTag}: busy ${(med(runs, 'busyMs') / med(reference, 'busyMs')).toFixed(2)}x, CPU ${(med(runs, 'cpuMs') / med(reference, 'cpuMs')).toFixed(2)}x${longestOfAll}`,
    );
  }
}
console.log(
  `live queue against the parse-only page (${RUNS} interleaved runs, medians of the main thread's trace): ${lastLines.join('; ')}`,
);
