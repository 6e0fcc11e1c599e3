// First opening of every mode in Chromium on the stand-in: from the click (a rail entry; the
// header's editor button for the editor; the landing card for Imagine, the mode that shows
// first) until the mode's views are drawn, each run on a freshly loaded page, interleaved
// with the same click on the mode once more (already loaded: the machine's own pace) as the
// reference. Also the Brotli bytes of the scripts a page has fetched once the mode chosen
// from the landing page is drawn, and of the first script. Medians over the runs.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { exitIfPortTaken, launchChromium, median, origin, removeAll, root, startPelmar, tempDir } from './browserBench.mjs';

const runs = Number(process.argv[2] ?? 7);
const MODES = ['image', 'video', 'velunt', 'brisquel', 'harnoval', 'quimbel', 'orbek', 'styles', 'characters', 'gallery', 'fiskarel'];
const dist = join(root, 'frontend', 'dist');
const brotli = (path) => brotliCompressSync(readFileSync(join(dist, path)), { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
const sizes = new Map();
const sizeOf = (path) => (sizes.has(path) ? sizes.get(path) : (sizes.set(path, brotli(path)), sizes.get(path)));

// In the page: clicks `selector`, resolves with the time until the frame that shows `mode` with no view still loading.
const clickUntilDrawn = ([selector, mode]) => new Promise((resolve) => {
  const t0 = performance.now();
  document.querySelector(selector).click();
  const drawn = () => {
    const shell = document.querySelector('[data-mode]');
    return shell?.getAttribute('data-mode') === mode && !document.querySelector('[data-loading-view]') &&
      document.querySelector('main section')?.childElementCount > 0;
  };
  const tick = () => (drawn() ? requestAnimationFrame(() => resolve(performance.now() - t0)) : requestAnimationFrame(tick));
  tick();
});
const opener = (mode) => (mode === 'fiskarel' ? '[data-testid="open-editor"]' : `nav button[data-mode="${mode}"]`);
const scripts = (page) => page.evaluate(() => performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname)
  .filter((p) => p.startsWith('/assets/') && p.endsWith('.js')));

await exitIfPortTaken();
const data = tempDir('modes-bench');
const profile = tempDir('modes-profile');
let server;
let ctx;
try {
  server = await startPelmar(data, 0.01);
  ctx = await launchChromium(profile, { width: 1440, height: 900 });
  const page = ctx.pages()[0] ?? (await ctx.newPage());
  // Choosing a mode puts the landing away for the tab's session; each load asks for it again.
  await page.addInitScript(() => sessionStorage.setItem('ostrelo_show_landing', 'true'));
  // A freshly loaded page on the landing page: no mode's views fetched yet.
  const freshLanding = async () => {
    await page.goto(`${origin}/`);
    await page.getByTestId('landing').waitFor({ timeout: 20000 });
  };
  const first = {};
  const again = {};
  const bytes = {};
  for (const mode of MODES) [first[mode], again[mode]] = [[], []];
  for (let run = 0; run < runs; run++) {
    for (const mode of MODES) {
      await freshLanding();
      if (mode === 'image' || mode === 'fiskarel') {
        const ms = await page.evaluate(clickUntilDrawn, ['[data-testid="landing"] button[data-mode="image"]', 'image']);
        if (mode === 'image') first.image.push(ms);
      } else {
        // The studio stands on Imagine (chosen from the landing page), then the rail opens the mode.
        await page.evaluate(clickUntilDrawn, ['[data-testid="landing"] button[data-mode="image"]', 'image']);
      }
      if (mode !== 'image') first[mode].push(await page.evaluate(clickUntilDrawn, [opener(mode), mode]));
      // The reference: away and back again, nothing left to fetch.
      const away = mode === 'gallery' ? 'styles' : 'gallery';
      await page.evaluate(clickUntilDrawn, [opener(away), away]);
      again[mode].push(await page.evaluate(clickUntilDrawn, [opener(mode), mode]));
      if (run === 0 && mode !== 'fiskarel') {
        // Bytes: a fresh page, the mode chosen straight from the landing page.
        await freshLanding();
        await page.evaluate(clickUntilDrawn, [`[data-testid="landing"] button[data-mode="${mode}"]`, mode]);
        await page.waitForLoadState('networkidle');
        bytes[mode] = (await scripts(page)).reduce((sum, path) => sum + sizeOf(path.slice(1)), 0);
      }
    }
  }
  const html = readFileSync(join(dist, 'index.html'), 'utf8');
  const entry = html.match(/<script[^>]*\ssrc="\/(assets\/[^"]+\.js)"/)[1];
  const fmt = (xs) => `${median(xs).toFixed(0)} ms (runs: ${xs.map((x) => x.toFixed(0)).join(', ')})`;
  console.log(`modes: first opening, click to drawn, ${runs} runs, medians; load ${(await import('node:os')).loadavg()[0].toFixed(1)}`);
  console.log(`modes: first script ${sizeOf(entry).toLocaleString('en-US')} B Brotli`);
  for (const mode of MODES) {
    const ratio = median(first[mode]) / Math.max(1, median(again[mode]));
    const loaded = bytes[mode] === undefined ? '' : `; scripts loaded ${bytes[mode].toLocaleString('en-US')} B Brotli`;
    console.log(`  ${mode.padEnd(10)} first ${fmt(first[mode])}; opened again ${fmt(again[mode])}; ratio ${ratio.toFixed(2)}${loaded}`);
  }
  // Every mode's first opening stays under this bound; the reference is the mode opened again.
  const BOUND_MS = 300;
  const slowest = MODES.reduce((a, b) => (median(first[b]) > median(first[a]) ? b : a));
  const worst = median(first[slowest]);
  console.log(
    `modes: slowest first opening ${slowest} ${worst.toFixed(0)} ms (opened again ${median(again[slowest]).toFixed(0)} ms) against the bound of ${BOUND_MS} ms: ratio ${(worst / BOUND_MS).toFixed(2)}`,
  );
} finally {
  await ctx?.close();
  server?.kill();
  removeAll(data, profile);
}
