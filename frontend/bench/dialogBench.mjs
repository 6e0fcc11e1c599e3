// Opening a dialog in Chromium without a graphics card: the Settings dialog from the rail,
// RUNS times. Per opening, from the click: when the dialog's first frame is drawn, the
// longest frame (the gap between two animation frames) in the two seconds after the
// click and when it began, and from a trace the longest time the compositor took to draw
// one frame (the backdrop's blur is drawn there) and the longest main-thread task. Medians.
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

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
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
  const runs = [];
  for (let i = 0; i <= RUNS; i++) {
    // Animation frames from the click on, and the first one that finds the dialog drawn.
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
    await settings.click();
    const { times, shown } = await page.evaluate(() => window.__frames);
    const events = await tracer.stopEvents();
    const draws = events.filter((e) => e.ph === 'X' && e.name === 'DirectRenderer::DrawFrame').map((e) => e.dur / 1000);
    let longest = 0;
    let at = 0;
    for (let k = 1; k < times.length; k++) if (times[k] - times[k - 1] > longest) [longest, at] = [times[k] - times[k - 1], times[k - 1]];
    // The first opening also loads the dialog's code; it is reported apart.
    const run = { shown, longest, at, draw: Math.max(0, ...draws), task: Math.max(0, ...mainTasks(events).map((t) => t.ms)) };
    if (i === 0)
      console.log(
        `first opening (code loads): drawn at ${shown?.toFixed(0)} ms, longest frame ${longest.toFixed(0)} ms at ${at.toFixed(0)} ms`,
      );
    else runs.push(run);
    await page.keyboard.press('Escape');
    await page.getByRole('dialog').waitFor({ state: 'detached', timeout: 20000 });
    await page.waitForTimeout(500);
  }
  const show = (key) => runs.map((r) => r[key].toFixed(0)).join(', ');
  console.log(`Settings dialog drawn after the click: median ${median(runs.map((r) => r.shown)).toFixed(0)} ms (runs ${show('shown')})`);
  console.log(
    `longest frame in the ${WATCH_MS} ms after the click: median ${median(runs.map((r) => r.longest)).toFixed(0)} ms (runs ${show('longest')}; begun at ${show('at')} ms)`,
  );
  console.log(`longest compositor frame draw (trace): median ${median(runs.map((r) => r.draw)).toFixed(0)} ms (runs ${show('draw')})`);
  console.log(`longest main-thread task (trace): median ${median(runs.map((r) => r.task)).toFixed(0)} ms (runs ${show('task')})`);
} finally {
  await browser.close();
  server.kill('SIGTERM');
  removeAll(dataDir, profile);
}
