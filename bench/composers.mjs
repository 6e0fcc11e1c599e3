// Composer benchmark: the built page on the real stand-in, timed with the browser's
// performance clock. Prints one line per figure: median and spread over the runs.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(join(root, 'frontend', 'package.json'))('playwright-core');
const runs = Number(process.argv[2] ?? 7);
const origin = 'http://localhost:8000';
const KEYS = 200;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const report = (name, xs, unit = 'ms') =>
  console.log(`${name}: median ${median(xs).toFixed(2)} ${unit} (min ${Math.min(...xs).toFixed(2)}, max ${Math.max(...xs).toFixed(2)}, ${xs.length} runs)`);

async function until(what, check, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await check().catch(() => false)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

const taken = await new Promise((resolve) => {
  const s = net.connect(8000, '127.0.0.1');
  s.once('connect', () => (s.destroy(), resolve(true)));
  s.once('error', () => resolve(false));
});
if (taken) {
  console.error('port 8000 is already in use; stop the other server first');
  process.exit(2);
}

// A library of 12 characters, so the strip and the mention lookup have work to do.
const data = mkdtempSync(join(tmpdir(), 'ostrelo-composer-bench-'));
const profile = mkdtempSync(join(tmpdir(), 'ostrelo-composer-profile-'));
mkdirSync(join(data, 'characters'), { recursive: true });
const library = Object.fromEntries(
  Array.from({ length: 12 }, (_, i) => [`c${i}`, { character_id: `c${i}`, name: `Person ${i}`, handle: `p${i}`, references: [] }]),
);
writeFileSync(join(data, 'characters', 'characters.json'), JSON.stringify(library));
const server = spawn('python3', ['-m', 'pelmar.server'], {
  cwd: root,
  env: { ...process.env, PELMAR_DATA_DIR: data, PELMAR_WARMUP_SECONDS: '0', PELMAR_STEP_SECONDS: '0.01' },
  stdio: ['ignore', 'ignore', 'inherit'],
});
let ctx;
try {
  await until('the server', async () => (await fetch(`${origin}/api/app-status`)).ok, 20000);
  ctx = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1440, height: 900 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const page = ctx.pages()[0] ?? (await ctx.newPage());
  await page.addInitScript(() => {
    sessionStorage.setItem('ostrelo_show_landing', 'false');
    // Characters need the Klein model; with it the first Ctrl+Enter queues.
    localStorage.setItem('pelmar.imageModel', JSON.stringify('klein-9b'));
  });
  await page.goto(`${origin}/`);
  await page.getByTestId('imagine-panel').waitFor({ timeout: 20000 });

  const mount = [];
  const keystroke = [];
  const submit = [];
  for (let run = 0; run < runs; run++) {
    // Panel mount: from the rail click until the panel's Generate button is drawn.
    await page.getByRole('button', { name: 'Gallery', exact: true }).first().click();
    await page.getByTestId('imagine-panel').waitFor({ state: 'detached' });
    mount.push(await page.evaluate(() => new Promise((resolve) => {
      const t0 = performance.now();
      [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === 'Imagine')?.click();
      const tick = () => {
        const panel = document.querySelector('[data-testid="imagine-panel"]');
        if (panel && [...panel.querySelectorAll('button')].some((b) => b.textContent?.startsWith('Generate'))) {
          requestAnimationFrame(() => resolve(performance.now() - t0));
        } else requestAnimationFrame(tick);
      };
      tick();
    })));

    // Keystrokes into the free editor holding four pills: each insert runs the editor's
    // input handling and the panel's re-render; the loop yields without timer clamping.
    await page.getByTestId('free-editor').click();
    await page.keyboard.type('@p1 @p2 @p3 @p4 ');
    keystroke.push(await page.evaluate(async (keys) => {
      const yieldTask = () => new Promise((r) => { const c = new MessageChannel(); c.port1.onmessage = r; c.port2.postMessage(0); });
      const t0 = performance.now();
      for (let i = 0; i < keys; i++) {
        document.execCommand('insertText', false, i % 8 === 7 ? ' ' : 'a');
        await yieldTask();
      }
      return (performance.now() - t0) / keys;
    }, KEYS));

    // Ctrl+Enter to the moment the page calls fetch for the job.
    submit.push(await page.evaluate(() => new Promise((resolve) => {
      const original = window.fetch;
      const t0 = performance.now();
      window.fetch = (input, init) => {
        if (String(input).endsWith('/api/queue/image')) {
          window.fetch = original;
          resolve(performance.now() - t0);
        }
        return original(input, init);
      };
      document.querySelector('[data-testid="free-editor"]')
        .dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', ctrlKey: true, bubbles: true }));
    })));
    await page.getByText('Added to queue').first().waitFor();
  }
  report('Imagine panel mount (rail click to drawn)', mount);
  report(`free editor per keystroke (${KEYS} keys, 4 pills)`, keystroke);
  report('Ctrl+Enter to the job request call', submit);
} finally {
  await ctx?.close();
  server.kill('SIGTERM');
  rmSync(data, { recursive: true, force: true });
  rmSync(profile, { recursive: true, force: true });
}
