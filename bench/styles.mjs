// Styles view benchmark: N installed styles on the real stand-in server, measured in Debian
// Chromium through the browser's performance clock and a DevTools trace of the main thread. The
// keystroke's reference, run by run: a plain text field over the page holding the same search.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { exitIfPortTaken, launchChromium, median, origin, removeAll, startPelmar, tempDir } from './browserBench.mjs';
import { addPlainField, removePlainField } from './plainField.mjs';

const count = Number(process.argv[2] ?? 2000);
const runs = Number(process.argv[3] ?? 7);
// The view draws this many installed cards first and more as the list scrolls.
const FIRST_STEP = 120;

function seedInstalled(dataDir) {
  const styles = {};
  for (let i = 0; i < count; i++) {
    const key = `custom_bench_style_${i}`;
    styles[key] = {
      key, name: `Bench Style ${i}`, civitai_id: 900000 + i, strength: 1,
      thumbnail_url: `/api/civitai/thumbnails/${400100 + (i % 36) * 37}-0.png`, size_mb: 100 + (i % 300),
      base_model: i % 2 ? 'Flux.1 D' : 'ZImageTurbo', trigger_words: ['bench', `style ${i}`, 'extra'],
      trigger_words_text: `bench, style ${i}, extra`, description: `Bench style number ${i}`, prompt_sample: '',
      civitai_url: `https://example.invalid/models/${i}`,
    };
  }
  mkdirSync(join(dataDir, 'styles'), { recursive: true });
  writeFileSync(join(dataDir, 'styles', 'installed.json'), JSON.stringify(styles));
}

// In the page: resolves once `n` installed cards and a catalogue card are there and two frames are drawn.
const waitCards = (n) => new Promise((resolve) => {
  const t0 = performance.now();
  const tick = () => {
    if (document.querySelectorAll('[data-style-key]').length >= n && document.querySelector('[data-style-id]')) {
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - t0)));
    } else requestAnimationFrame(tick);
  };
  tick();
});

await exitIfPortTaken();
const data = tempDir('styles-bench');
const profile = tempDir('styles-profile');
seedInstalled(data);
let server;
let ctx;
try {
  server = await startPelmar(data, 0.02);
  ctx = await launchChromium(profile, { width: 1600, height: 1000 });
  const page = ctx.pages()[0] ?? (await ctx.newPage());
  await page.addInitScript(() => sessionStorage.setItem('ostrelo_show_landing', 'false'));
  const cdp = await ctx.newCDPSession(page);
  async function traceMainThreadMs(work) {
    await cdp.send('Tracing.start', { categories: 'toplevel,devtools.timeline', transferMode: 'ReturnAsStream' });
    await work();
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

  const firstRender = [], keystroke = [], plainKeystroke = [];
  for (let run = 0; run < runs; run++) {
    await page.goto(`${origin}/`);
    const entry = page.getByRole('button', { name: 'Styles', exact: true }).first();
    await entry.waitFor({ state: 'visible', timeout: 20000 });
    await page.waitForLoadState('networkidle');
    const [, t] = await Promise.all([entry.click(), page.evaluate(waitCards, Math.min(count, FIRST_STEP))]);
    firstRender.push(t);
    const search = page.getByPlaceholder('Search styles...');
    await search.click();
    await page.waitForTimeout(300);
    const oneKey = async () => {
      await page.keyboard.press('k');
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    };
    const searched = await search.inputValue();
    keystroke.push(await traceMainThreadMs(oneKey));
    await addPlainField(page, 'input', searched);
    await page.waitForTimeout(300);
    plainKeystroke.push(await traceMainThreadMs(oneKey));
    await removePlainField(page);
  }
  const fmt = (xs) => `${median(xs).toFixed(1)} ms (runs: ${xs.map((x) => x.toFixed(0)).join(', ')})`;
  console.log(`styles view with ${count} installed styles, ${runs} runs, medians`);
  console.log(`  first render (click to the first ${Math.min(count, FIRST_STEP)} cards and the catalogue drawn): ${fmt(firstRender)}`);
  console.log(`  one keystroke in the search, main-thread task time: ${fmt(keystroke)}`);
  console.log(`  one keystroke in a plain text field, main-thread task time: ${fmt(plainKeystroke)}`);
  console.log(
    `styles search keystroke against a plain text field (${runs} interleaved runs, medians): main-thread task time ` +
      `${median(keystroke).toFixed(1)} vs ${median(plainKeystroke).toFixed(1)} ms, ratio ${(median(keystroke) / median(plainKeystroke)).toFixed(2)}x`,
  );
} finally {
  await ctx?.close();
  server?.kill();
  removeAll(data, profile);
}
