// Browser-test harness: the repo's pelmar stand-in on port 8000 (serving frontend/dist)
// and Debian's Chromium driven through playwright-core. Every wait has a deadline, one of
// the shared ones in test/deadlines.ts.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium, type BrowserContext, type Page } from 'playwright-core';
import { BROWSER_LAUNCH_MS, CONDITION_MS, JOB_MS, RENDER_MS, SERVER_START_MS, SERVER_STOP_MS, waitUntil } from '../test/deadlines';

export const REPO_ROOT = resolve(import.meta.dirname, '..', '..');
export const DIST = join(REPO_ROOT, 'frontend', 'dist');
export const ORIGIN = 'http://localhost:8000';

/** Width and height of an output's first video stream, as ffprobe reads the served file. */
export function probedSize(url: string): [number, number] {
  const out = execFileSync(
    'ffprobe',
    ['-v', 'error', '-select_streams', 'v:0', '-show_entries', 'stream=width,height', '-of', 'csv=p=0', `${ORIGIN}${url}`],
    { timeout: RENDER_MS },
  ).toString();
  const [w, h] = out.trim().split(',').map(Number);
  return [w, h];
}
export const ARTEFACTS = join(REPO_ROOT, 'test-results', 'screenshots');
const PORT = 8000;

export const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export async function deadline<T>(what: string, ms: number, work: (signal: AbortSignal) => Promise<T>): Promise<T> {
  const controller = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      controller.abort();
      reject(new Error(`${what}: no result within ${ms} ms`));
    }, ms);
  });
  try {
    return await Promise.race([work(controller.signal), timeout]);
  } finally {
    clearTimeout(timer);
  }
}

/** Fails with a clear message when another process holds the port the page's origin needs. */
export function assertPortFree(port = PORT): Promise<void> {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once('error', (error: NodeJS.ErrnoException) =>
      fail(
        new Error(
          error.code === 'EADDRINUSE'
            ? `Port ${port} is already taken by another process; the browser tests need it (the page's origin is fixed). Stop that process and run again.`
            : `Cannot check port ${port}: ${error.message}`,
        ),
      ),
    );
    probe.listen(port, '127.0.0.1', () => probe.close(() => done()));
  });
}

export interface PelmarOptions {
  stepSeconds?: number;
  warmupSeconds?: number;
  /** Reuse a data folder (for a restart); a fresh temporary one otherwise. */
  dataDir?: string;
  env?: Record<string, string>;
}

export interface Pelmar {
  dataDir: string;
  log: string[];
  stop(): Promise<void>;
}

async function waitForServer(child: ChildProcess, log: string[]): Promise<void> {
  await deadline('pelmar start', SERVER_START_MS, async (signal) => {
    while (!signal.aborted) {
      if (child.exitCode !== null) throw new Error(`pelmar exited with ${child.exitCode}:\n${log.join('')}`);
      try {
        const res = await fetch(`http://127.0.0.1:${PORT}/api/app-status`, { signal });
        if (res.ok) return;
      } catch {
        // Not listening yet.
      }
      await new Promise((wake) => setTimeout(wake, 100));
    }
  });
}

export async function startPelmar(options: PelmarOptions = {}): Promise<Pelmar> {
  if (!existsSync(join(DIST, 'index.html'))) throw new Error('frontend/dist is missing: run `npm run build` first');
  await assertPortFree();
  const dataDir = options.dataDir ?? mkdtempSync(join(tmpdir(), 'pelmar-e2e-'));
  const log: string[] = [];
  const child = spawn(process.env.PYTHON ?? 'python3', ['-m', 'pelmar.server', '--verbose'], {
    cwd: REPO_ROOT,
    env: {
      ...process.env,
      PELMAR_DATA_DIR: dataDir,
      // Deleted outputs go to the desktop's trash: keep the tests' own out of the user's.
      XDG_DATA_HOME: join(dataDir, 'xdg'),
      PELMAR_STEP_SECONDS: String(options.stepSeconds ?? 0.05),
      PELMAR_WARMUP_SECONDS: String(options.warmupSeconds ?? 0.3),
      ...options.env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  child.stdout!.on('data', (chunk) => log.push(String(chunk)));
  child.stderr!.on('data', (chunk) => log.push(String(chunk)));
  try {
    await waitForServer(child, log);
  } catch (error) {
    child.kill('SIGKILL');
    throw error;
  }
  return {
    dataDir,
    log,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const exited = new Promise<void>((done) => child.once('exit', () => done()));
      child.kill('SIGTERM');
      try {
        await deadline('pelmar stop', SERVER_STOP_MS, () => exited);
      } catch {
        child.kill('SIGKILL');
        await deadline('pelmar kill', SERVER_STOP_MS, () => exited);
      }
    },
  };
}

export interface Browser {
  context: BrowserContext;
  page: Page;
  close(): Promise<void>;
}

/** `extraArgs` joins the usual flags (the fake microphone, for one). */
export async function launchBrowser(viewport = { width: 1440, height: 900 }, extraArgs: readonly string[] = []): Promise<Browser> {
  const profile = mkdtempSync(join(tmpdir(), 'chromium-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    viewport,
    args: [...CHROMIUM_FLAGS, ...extraArgs],
    timeout: BROWSER_LAUNCH_MS,
  });
  context.setDefaultTimeout(CONDITION_MS);
  const page = context.pages()[0] ?? (await context.newPage());
  return {
    context,
    page,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export async function saveScreenshot(page: Page, name: string): Promise<string> {
  mkdirSync(ARTEFACTS, { recursive: true });
  const path = join(ARTEFACTS, `${name}.png`);
  await page.screenshot({ path });
  return path;
}

/** Posts a job from inside the page, so it travels with the page's own origin. */
export async function submitImageJob(page: Page, prompt: string): Promise<string> {
  return page.evaluate(async (text) => {
    const res = await fetch('/api/queue/image', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ prompt: text, style: 'default', aspect_ratio: '9:16', model: 'z-image', enhance: false, language: 'en' }),
    });
    if (!res.ok) throw new Error(`queue/image answered ${res.status}: ${await res.text()}`);
    return ((await res.json()) as { id: string }).id;
  }, prompt);
}

/** JSON bodies the page posts to a path, each with the server's answer once it arrives. */
export function recordPosts(page: Page, path: string) {
  const posts: { body: Record<string, unknown>; answer?: Record<string, unknown> }[] = [];
  page.on('request', (req) => {
    if (req.method() === 'POST' && req.url().endsWith(path)) posts.push({ body: req.postDataJSON() });
  });
  page.on('response', async (res) => {
    if (res.request().method() === 'POST' && res.url().endsWith(path)) {
      const entry = posts.find((p) => p.answer === undefined);
      if (entry) entry.answer = (await res.json()) as Record<string, unknown>;
    }
  });
  return posts;
}

/** Opens the studio and waits past the splash and landing into the shell. */
export async function openStudio(page: Page): Promise<void> {
  await page.goto(`${ORIGIN}/`);
  await page.getByTestId('landing').waitFor({ state: 'visible' });
  await page.locator('[data-testid="landing"] button[data-mode="image"]').click();
  await page.getByTestId('landing').waitFor({ state: 'detached' });
}

/** A toast with exactly this text. */
export function toast(page: Page, text: string) {
  return page.getByTestId('toasts').getByRole('status').filter({ hasText: text }).first();
}

interface QueueEntry {
  id: string;
  status: string;
  error?: string | null;
  video_url?: string | null;
  image_url?: string | null;
  seed?: number | null;
}

/** Polls the server's queue until the job ends; fails on a failed job or the deadline. */
export function waitForJob(id: string, ms = JOB_MS): Promise<QueueEntry> {
  return waitUntil(
    `job ${id} completes`,
    async () => {
      // A test that held its thread (a synchronous ffprobe) may come back to a kept-alive
      // connection the server has since closed; like a browser, the poll asks again.
      const res = await fetch(`${ORIGIN}/api/queue`).catch(() => undefined);
      if (!res) return undefined;
      const item = ((await res.json()) as { items: QueueEntry[] }).items.find((i) => i.id === id);
      if (item && (item.status === 'failed' || item.status === 'cancelled')) {
        throw new Error(`job ${id} ended ${item.status}: ${item.error ?? ''}`);
      }
      return item?.status === 'complete' ? item : undefined;
    },
    ms,
    150,
  );
}
