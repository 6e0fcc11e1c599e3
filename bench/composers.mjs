// Composer benchmark: the built page on the real stand-in, timed with the browser's
// performance clock. Prints one line per figure: median and spread over the runs; the last line
// sets the free editor's keystroke against a plain editable field's, run by run.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { exitIfPortTaken, launchChromium, median, origin, removeAll, startPelmar, tempDir } from './browserBench.mjs';
import { plainFieldKeys, typeKeys } from './plainField.mjs';

const runs = Number(process.argv[2] ?? 7);
const KEYS = 200;

const report = (name, xs, unit = 'ms') =>
  console.log(`${name}: median ${median(xs).toFixed(2)} ${unit} (min ${Math.min(...xs).toFixed(2)}, max ${Math.max(...xs).toFixed(2)}, ${xs.length} runs)`);

await exitIfPortTaken();

// A library of 12 characters, so the strip and the mention lookup have work to do.
const data = tempDir('composer-bench');
const profile = tempDir('composer-profile');
mkdirSync(join(data, 'characters'), { recursive: true });
const library = Object.fromEntries(
  Array.from({ length: 12 }, (_, i) => [`c${i}`, { character_id: `c${i}`, name: `Person ${i}`, handle: `p${i}`, references: [] }]),
);
writeFileSync(join(data, 'characters', 'characters.json'), JSON.stringify(library));
let server;
let ctx;
try {
  server = await startPelmar(data, 0.01);
  ctx = await launchChromium(profile, { width: 1440, height: 900 });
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
  const plainKeystroke = [];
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
    const held = await page.getByTestId('free-editor').textContent();
    keystroke.push(await typeKeys(page, KEYS));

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
    plainKeystroke.push(await plainFieldKeys(page, 'editable', held, KEYS));
  }
  report('Imagine panel mount (rail click to drawn)', mount);
  report(`free editor per keystroke (${KEYS} keys, 4 pills)`, keystroke);
  report('Ctrl+Enter to the job request call', submit);
  report(`plain editable field per keystroke (${KEYS} keys, the same text)`, plainKeystroke);
  console.log(
    `free editor per keystroke against a plain editable field with the same text (${runs} interleaved runs, medians): ` +
      `${median(keystroke).toFixed(2)} vs ${median(plainKeystroke).toFixed(2)} ms, ratio ${(median(keystroke) / median(plainKeystroke)).toFixed(2)}x`,
  );
} finally {
  await ctx?.close();
  server?.kill('SIGTERM');
  removeAll(data, profile);
}
