// Page benchmark: built script and style sheet sizes (raw and Brotli), Chromium's time from
// navigation to the landing page, and the main-thread time the page spends applying 1,000
// "item_updated" events that arrive within one second (bare, and with the preview pictures
// the server lets through, as running image jobs send them), as time and as a share of the
// burst's wall time. Reports medians over RUNS runs.
// Port 8000 is a small front of its own: a scripted event stream (the burst is exactly the
// same in every run) and everything else forwarded to the repo's pelmar on a side port.
import { readdirSync, readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { spawn, spawnSync } from 'node:child_process';
import { createServer, request as httpRequest } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { chromium } from 'playwright-core';

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const EVENTS = 1000;
const BURST_MS = 1000;
const JOBS = 20;
const DIST = resolve(import.meta.dirname, '..', 'dist');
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

/** A free loopback port for the real server behind the bench's own front. */
function freePort() {
  return new Promise((done) => {
    const probe = createNetServer();
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

/** The repo's pelmar on a side port: it answers every request but the event stream. */
async function startPelmar() {
  const port = await freePort();
  const dataDir = mkdtempSync(join(tmpdir(), 'pelmar-bench-'));
  const child = spawn(process.env.PYTHON ?? 'python3', ['-m', 'pelmar.server', '--port', String(port)], {
    cwd: resolve(import.meta.dirname, '..', '..'),
    env: { ...process.env, PELMAR_DATA_DIR: dataDir, PELMAR_WARMUP_SECONDS: '0' },
    stdio: 'ignore',
  });
  const until = Date.now() + 20_000;
  while (Date.now() < until) {
    try {
      if ((await fetch(`http://127.0.0.1:${port}/api/app-status`)).ok) break;
    } catch {
      await new Promise((wake) => setTimeout(wake, 100));
    }
  }
  return {
    port,
    stop: () => {
      child.kill('SIGTERM');
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

/** Port 8000: the scripted event stream here, everything else forwarded to pelmar. */
function startFront(pelmarPort) {
  const streams = new Set();
  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://localhost').pathname;
    if (path === '/api/events') {
      res.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' });
      res.write(': open\n\n');
      streams.add(res);
      req.on('close', () => streams.delete(res));
      return;
    }
    const headers = { ...req.headers, host: `127.0.0.1:${pelmarPort}` };
    delete headers.origin;
    const forward = httpRequest({ host: '127.0.0.1', port: pelmarPort, path: req.url, method: req.method, headers }, (answer) => {
      res.writeHead(answer.statusCode ?? 502, answer.headers);
      answer.pipe(res);
    });
    forward.on('error', () => res.writeHead(502).end());
    req.pipe(forward);
  });
  return new Promise((done, fail) => {
    server.once('error', (error) => fail(new Error(`port 8000: ${error.message}`)));
    server.listen(8000, '127.0.0.1', () => done({ server, streams }));
  });
}

/**
 * The preview picture each event of the burst carries, or null: the stand-in's pictures, one
 * per step of a job, let through its own per-job gate at the burst's pace (the same in every run).
 */
function previewPictures(jobs) {
  const script = `import json
from pelmar.jobs.previews import PreviewGate
from pelmar.media.picture import Preview
steps = ${EVENTS} // ${jobs}
p = Preview("bench preview", 7, 1024, 1024)
pictures = [p.at((i + 1) / steps) for i in range(steps)]
gates = [PreviewGate() for _ in range(${jobs})]
sent = [gates[n % ${jobs}].take({"preview_b64": pictures[n // ${jobs}]}, n * ${BURST_MS / EVENTS} / 1000).get("preview_b64") for n in range(${EVENTS})]
print(json.dumps(sent))`;
  const out = spawnSync(process.env.PYTHON ?? 'python3', ['-c', script], {
    cwd: resolve(import.meta.dirname, '..', '..'),
    encoding: 'utf8',
  });
  if (out.status !== 0) throw new Error(`preview pictures: ${out.stderr}`);
  return JSON.parse(out.stdout);
}

/** 1,000 updates of 20 running jobs, sent in slices of 10 every 10 ms; `previews` gives each event its picture, if any. */
function sendBurst(streams, previews) {
  const jobs = JOBS;
  let sent = 0;
  return new Promise((done) => {
    const timer = setInterval(() => {
      for (let i = 0; i < EVENTS / (BURST_MS / 10) && sent < EVENTS; i++, sent++) {
        const id = `job-${sent % jobs}`;
        const step = Math.floor(sent / jobs) + 1;
        const item = {
          id,
          mode: 'image',
          status: 'image_generating',
          prompt: `bench ${id}`,
          progress: { phase: 'image', step, total_steps: EVENTS / jobs, ...(previews?.[sent] && { preview_b64: previews[sent] }) },
        };
        const line = `data: ${JSON.stringify({ type: 'item_updated', data: item })}\n\n`;
        for (const stream of streams) stream.write(line);
      }
      if (sent >= EVENTS) {
        clearInterval(timer);
        done();
      }
    }, 10);
  });
}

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

async function oneRun(streams, mode, previews) {
  const profile = mkdtempSync(join(tmpdir(), 'chromium-bench-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1440, height: 900 },
    args: FLAGS,
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto('http://localhost:8000/');
    const handle = await page.waitForFunction(() => document.querySelector('[data-testid="landing"]') && performance.now(), null, {
      polling: 'raf',
      timeout: 20_000,
    });
    const landingMs = await handle.jsonValue();
    await page.locator(`[data-testid="landing"] button[data-mode="${mode}"]`).click();
    await page.locator('[data-testid="landing"]').waitFor({ state: 'detached' });
    await page.waitForFunction(() => true);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const idleBefore = await metric(cdp, 'TaskDuration');
    await page.waitForTimeout(BURST_MS);
    const idleMs = ((await metric(cdp, 'TaskDuration')) - idleBefore) * 1000;
    const profiling = process.env.BENCH_PROFILE === '1';
    if (profiling) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.start');
    }
    const before = await metric(cdp, 'TaskDuration');
    const wall0 = performance.now();
    await sendBurst(streams, previews);
    await page.waitForFunction((n) => document.querySelector('[data-testid="status-count"]')?.textContent === `${n} / ${n}`, 20, {
      timeout: 10_000,
    });
    await page.waitForTimeout(200);
    const burstMs = ((await metric(cdp, 'TaskDuration')) - before) * 1000;
    const share = (100 * burstMs) / (performance.now() - wall0);
    if (profiling) printHotspots((await cdp.send('Profiler.stop')).profile);
    return { landingMs, idleMs, burstMs, share };
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const fmt = (n) => n.toLocaleString('en-US');
for (const { label, name, raw, brotli: compressed } of sizes()) {
  console.log(`page ${label} ${name}: ${fmt(raw)} bytes raw, ${fmt(compressed)} bytes Brotli (q11)`);
}
const pelmar = await startPelmar();
const { server, streams } = await startFront(pelmar.port);
try {
  // "image" is where the studio starts (canvas and composer on screen); "styles" leaves
  // the shell alone on screen while that view is still a placeholder.
  const previews = previewPictures(JOBS);
  for (const mode of (process.env.BENCH_MODES ?? 'image,styles').split(',')) {
    for (const withPreviews of [false, true]) {
      const runs = [];
      for (let i = 0; i < RUNS; i++) runs.push(await oneRun(streams, mode, withPreviews ? previews : null));
      const show = (key, digits = 0) => runs.map((run) => run[key].toFixed(digits)).join(', ');
      const tag = `[mode ${mode}${withPreviews ? ', with previews' : ''}]`;
      if (!withPreviews) {
        console.log(
          `${tag} Chromium navigation to landing shown: median ${median(runs.map((r) => r.landingMs)).toFixed(0)} ms (runs: ${show('landingMs')}; includes the 2,000 ms splash minimum)`,
        );
        console.log(`${tag} main-thread time of an idle ${BURST_MS} ms: median ${median(runs.map((r) => r.idleMs)).toFixed(0)} ms`);
      }
      console.log(
        `${tag} main-thread time for ${EVENTS} item_updated events in ${BURST_MS} ms: median ${median(runs.map((r) => r.burstMs)).toFixed(0)} ms (runs: ${show('burstMs')})`,
      );
      console.log(
        `${tag} main-thread share of the burst: median ${median(runs.map((r) => r.share)).toFixed(1)} % (runs: ${show('share', 1)})`,
      );
    }
  }
} finally {
  for (const stream of streams) stream.end();
  server.close();
  pelmar.stop();
}
