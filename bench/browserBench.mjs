// What the browser benchmarks share: the real stand-in on port 8000 with a data folder of
// their own, Debian's Chromium through playwright-core, and medians.
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..');
export const origin = 'http://localhost:8000';
const { chromium } = createRequire(join(root, 'frontend', 'package.json'))('playwright-core');

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

export async function until(what, check, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await check().catch(() => false)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

/** Ends the run when another server holds port 8000 (the page's origin is fixed). */
export async function exitIfPortTaken() {
  const taken = await new Promise((resolve) => {
    const s = net.connect(8000, '127.0.0.1');
    s.once('connect', () => (s.destroy(), resolve(true)));
    s.once('error', () => resolve(false));
  });
  if (taken) {
    console.error('port 8000 is already in use; stop the other server first');
    process.exit(2);
  }
}

/** A fresh temporary folder, removed again by `removeAll`. */
export const tempDir = (name) => mkdtempSync(join(tmpdir(), `ostrelo-${name}-`));

/** The stand-in on port 8000 over `dataDir`, ready to answer. */
export async function startPelmar(dataDir, stepSeconds) {
  const server = spawn('python3', ['-m', 'pelmar.server'], {
    cwd: root,
    env: { ...process.env, PELMAR_DATA_DIR: dataDir, PELMAR_WARMUP_SECONDS: '0', PELMAR_STEP_SECONDS: String(stepSeconds) },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  // A server that ends before the bench stops it says so: its own last lines are above this.
  server.on('exit', (code, signal) => {
    if (!server.killed) console.error(`bench: the server ended during the bench (${signal ? `signal ${signal}` : `exit code ${code}`})`);
  });
  try {
    // As long as the suites allow a server to start: a loaded machine takes tens of seconds.
    await until('the server', async () => (await fetch(`${origin}/api/app-status`)).ok, 60000);
  } catch (error) {
    server.kill('SIGTERM');
    throw error;
  }
  return server;
}

/**
 * A busy core, as when a model runs beside the studio: one core of those this process may use
 * (the last, or BENCH_BUSY_CORE), a busy loop pinned to it from `start()` to `stop()`, and a
 * Chromium that runs on that core alone (`executablePath`, a launcher under `dir`).
 * Chromium lowers the nice value of its compositor and IO threads where it may; a user's
 * browser may not (no CAP_SYS_NICE, RLIMIT_NICE 0), so neither may this one, even when the
 * bench runs as root: on one core those threads would otherwise go before the page's own
 * tasks. BENCH_BUSY_NICE=root keeps root's right, to compare.
 */
export function busyCore(dir) {
  const allowed = execFileSync('taskset', ['-pc', String(process.pid)], { encoding: 'utf8' }).split(':').pop().trim();
  const core = process.env.BENCH_BUSY_CORE ?? allowed.split(',').pop().split('-').pop();
  const root = process.getuid() === 0;
  const asRoot = root && process.env.BENCH_BUSY_NICE === 'root';
  const executablePath = join(dir, 'chromium-on-one-core');
  // A user's bench has no such right to give up.
  const drop = !root || asRoot ? '' : 'setpriv --bounding-set -sys_nice --inh-caps -sys_nice ';
  writeFileSync(executablePath, `#!/bin/sh\nexec ${drop}taskset -c ${core} /usr/bin/chromium "$@"\n`);
  chmodSync(executablePath, 0o755);
  let loop = null;
  const stopLoop = () => {
    loop?.kill('SIGKILL');
    loop = null;
  };
  return {
    core,
    /** How the browser's threads are ranked on that core: as 'root' or as 'a user'. */
    footing: asRoot ? 'root' : 'a user',
    executablePath,
    start() {
      if (loop) return;
      loop = spawn('taskset', ['-c', core, process.execPath, '-e', 'for (;;) {}'], { stdio: 'ignore' });
      process.once('exit', stopLoop);
    },
    stop() {
      process.off('exit', stopLoop);
      stopLoop();
    },
  };
}

/** Debian's Chromium with a profile of its own; `executablePath` runs it another way (busyCore). */
export function launchChromium(profile, viewport, executablePath = '/usr/bin/chromium') {
  return chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    viewport,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

export const removeAll = (...dirs) => dirs.forEach((d) => rmSync(d, { recursive: true, force: true }));

/** The "pid:tid" of every thread in a trace that carries the name (e.g. the renderer's main thread). */
export const threadsNamed = (events, name) =>
  new Set(events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === name).map((e) => `${e.pid}:${e.tid}`));

/** The page renderer's main-thread top-level tasks in a trace: start (trace clock, µs), wall and thread (CPU) time in ms. */
export function mainTasks(events) {
  const mains = threadsNamed(events, 'CrRendererMain');
  const tasks = events.filter((e) => e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask' && mains.has(`${e.pid}:${e.tid}`))
    .sort((a, b) => a.ts - b.ts);
  const lengths = [];
  let end = -Infinity;
  for (const t of tasks) {
    if (t.ts >= end) {
      lengths.push({ ts: t.ts, ms: t.dur / 1000, cpuMs: (t.tdur ?? t.dur) / 1000 });
      end = t.ts + t.dur;
    }
  }
  return lengths;
}

/**
 * Tracing of the page's renderer main thread: `start()`, then `stop()` resolves with the time
 * its top-level tasks took in ms, or `stopTasks()` with each task's wall time and thread (CPU)
 * time in ms; on a loaded machine the thread time is the one that shows the page's own work
 * (nested tasks counted once, inside their parent). `stopEvents()` gives the whole trace, of
 * the main thread and of `extra` categories (e.g. the compositor's "viz").
 */
export function mainThreadTracer(cdp, extra = []) {
  const tracer = {
    start: () =>
      cdp.send('Tracing.start', { categories: ['toplevel', 'devtools.timeline', ...extra].join(','), transferMode: 'ReturnAsStream' }),
    async stop() {
      return (await tracer.stopTasks()).reduce((sum, task) => sum + task.ms, 0);
    },
    async stopTasks() {
      return mainTasks(await tracer.stopEvents());
    },
    async stopEvents() {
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
      return parsed.traceEvents ?? parsed;
    },
  };
  return tracer;
}
