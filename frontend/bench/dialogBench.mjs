// Opening a dialog in Chromium without a graphics card: the Settings dialog from the rail,
// RUNS times. Per opening, from the click: when the dialog's first frame is drawn, the
// longest frame (the gap between two animation frames) in the two seconds after the
// click and when it began, and from a trace the longest time the compositor took to draw
// one frame (the backdrop's blur is drawn there) and the longest main-thread task. Medians, each
// opening followed by the reference's: the dialog's own markup put in by a plain button.
import {
  exitIfPortTaken,
  launchChromium,
  mainTasks,
  mainThreadTracer,
  median,
  origin,
  removeAll,
  startPelmar,
  tempDir,
} from '../../bench/browserBench.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const WATCH_MS = 2000;

await exitIfPortTaken();
const dataDir = tempDir('dialog-bench-data');
const profile = tempDir('dialog-bench-profile');
const server = await startPelmar(dataDir, 0.05);
const browser = await launchChromium(profile, { width: 1440, height: 900 });
try {
  const page = browser.pages()[0] ?? (await browser.newPage());
  await page.goto(`${origin}/`);
  await page.locator('[data-testid="landing"] button[data-mode="image"]').click({ timeout: 20000 });
  await page.locator('[data-testid="landing"]').waitFor({ state: 'detached', timeout: 20000 });
  const settings = page.getByRole('button', { name: 'Settings', exact: true });
  const cdp = await page.context().newCDPSession(page);
  const tracer = mainThreadTracer(cdp, ['viz']);
  // Animation frames from the click on, and the first one that finds a dialog drawn; a trace beside them.
  async function opening(click) {
    await page.evaluate((watch) => {
      window.__frames = new Promise((done) => {
        const times = [];
        let shown = null;
        const t0 = performance.now();
        const tick = (t) => {
          times.push(t - t0);
          if (shown === null && document.querySelector('[role="dialog"]')) shown = t - t0;
          if (t - t0 < watch) requestAnimationFrame(tick);
          else done({ times, shown });
        };
        requestAnimationFrame(tick);
      });
    }, WATCH_MS);
    await tracer.start();
    await click();
    const { times, shown } = await page.evaluate(() => window.__frames);
    const events = await tracer.stopEvents();
    const draws = events.filter((e) => e.ph === 'X' && e.name === 'DirectRenderer::DrawFrame').map((e) => e.dur / 1000);
    let longest = 0;
    let at = 0;
    for (let k = 1; k < times.length; k++) if (times[k] - times[k - 1] > longest) [longest, at] = [times[k] - times[k - 1], times[k - 1]];
    return { shown, longest, at, draw: Math.max(0, ...draws), task: Math.max(0, ...mainTasks(events).map((t) => t.ms)) };
  }

  // The reference: the open dialog's own markup (its layer with the backdrop), put into the page
  // as it stands by a plain button's click, with nothing else to run.
  const plainButton = async () => {
    await page.evaluate(() => {
      const button = document.createElement('button');
      button.id = 'bench-plain-open';
      button.textContent = 'Plain';
      button.style.cssText = 'position:fixed;right:8px;bottom:8px;z-index:2147483647';
      button.onclick = () => {
        const layer = document.createElement('div');
        layer.id = 'bench-plain-dialog';
        layer.innerHTML = window.__dialogMarkup;
        document.body.append(layer);
      };
      document.body.append(button);
    });
    return page.locator('#bench-plain-open');
  };
  const closePlain = () => page.evaluate(() => document.getElementById('bench-plain-dialog')?.remove());

  const runs = [];
  const plainRuns = [];
  for (let i = 0; i <= RUNS; i++) {
    const run = await opening(() => settings.click());
    // The first opening also loads the dialog's code; it is reported apart.
    if (i === 0) {
      console.log(
        `first opening (code loads): drawn at ${run.shown?.toFixed(0)} ms, longest frame ${run.longest.toFixed(0)} ms at ${run.at.toFixed(0)} ms`,
      );
      await page.evaluate(() => {
        const dialog = document.querySelector('[role="dialog"]');
        let layer = dialog;
        while (layer.parentElement && layer.parentElement !== document.body) layer = layer.parentElement;
        window.__dialogMarkup = layer.outerHTML;
      });
    } else runs.push(run);
    await page.keyboard.press('Escape');
    await page.getByRole('dialog').waitFor({ state: 'detached', timeout: 20000 });
    await page.waitForTimeout(500);
    if (i === 0) continue;
    const plain = await plainButton();
    plainRuns.push(await opening(() => plain.click()));
    await closePlain();
    await page.evaluate(() => document.getElementById('bench-plain-open').remove());
    await page.waitForTimeout(500);
  }
  const show = (key, list = runs) => list.map((r) => r[key].toFixed(0)).join(', ');
  const mid = (key, list = runs) => median(list.map((r) => r[key]));
  console.log(`Settings dialog drawn after the click: median ${mid('shown').toFixed(0)} ms (runs ${show('shown')})`);
  console.log(
    `longest frame in the ${WATCH_MS} ms after the click: median ${mid('longest').toFixed(0)} ms (runs ${show('longest')}; begun at ${show('at')} ms)`,
  );
  console.log(`longest compositor frame draw (trace): median ${mid('draw').toFixed(0)} ms (runs ${show('draw')})`);
  console.log(`longest main-thread task (trace): median ${mid('task').toFixed(0)} ms (runs ${show('task')})`);
  console.log(
    `its markup put in by a plain button: drawn after ${mid('shown', plainRuns).toFixed(0)} ms (runs ${show('shown', plainRuns)}), ` +
      `longest frame ${mid('longest', plainRuns).toFixed(0)} ms (runs ${show('longest', plainRuns)}), longest task ${mid('task', plainRuns).toFixed(0)} ms`,
  );
  console.log(
    `Settings dialog against its own markup put in by a plain button (${RUNS} interleaved runs, medians): ` +
      `drawn after ${mid('shown').toFixed(0)} vs ${mid('shown', plainRuns).toFixed(0)} ms, ratio ${(mid('shown') / mid('shown', plainRuns)).toFixed(2)}x; ` +
      `longest frame ${mid('longest').toFixed(0)} vs ${mid('longest', plainRuns).toFixed(0)} ms, ratio ${(mid('longest') / mid('longest', plainRuns)).toFixed(2)}x`,
  );
} finally {
  await browser.close();
  server.kill('SIGTERM');
  removeAll(dataDir, profile);
}
