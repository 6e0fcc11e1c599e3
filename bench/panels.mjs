// Panel benchmark: the built page on the real stand-in, timed with the browser's performance
// clock. Prints one line per figure: median and spread over the runs; the last line sets the
// lyrics field's keystroke against a plain text area's, run by run.
import { exitIfPortTaken, launchChromium, median, origin, removeAll, startPelmar, tempDir } from './browserBench.mjs';
import { plainFieldKeys, typeKeys } from './plainField.mjs';

const runs = Number(process.argv[2] ?? 7);
const KEYS = 100;
const LYRICS = 4000;
const PANELS = [
  ['velunt', 'retexture-panel'],
  ['harnoval', 'sound-panel'],
  ['quimbel', 'enhance-panel'],
];

const report = (name, xs, unit = 'ms') =>
  console.log(`${name}: median ${median(xs).toFixed(2)} ${unit} (min ${Math.min(...xs).toFixed(2)}, max ${Math.max(...xs).toFixed(2)}, ${xs.length} runs)`);

await exitIfPortTaken();

const data = tempDir('panels-bench');
const profile = tempDir('panels-profile');
let server;
let ctx;
try {
  server = await startPelmar(data, 0.01);
  ctx = await launchChromium(profile, { width: 1440, height: 900 });
  const page = ctx.pages()[0] ?? (await ctx.newPage());
  await page.addInitScript(() => sessionStorage.setItem('ostrelo_show_landing', 'false'));
  await page.goto(`${origin}/`);
  await page.getByTestId('imagine-panel').waitFor({ timeout: 20000 });

  const mounts = Object.fromEntries(PANELS.map(([mode]) => [mode, []]));
  const keystroke = [];
  const plainKeystroke = [];
  for (let run = 0; run < runs; run++) {
    // Panel mount: from the rail click until the panel is drawn (the frame after it is in the page).
    for (const [mode, testId] of PANELS) {
      await page.locator('button[data-mode="gallery"]').first().click();
      await page.getByTestId(testId).waitFor({ state: 'detached' });
      mounts[mode].push(await page.evaluate(([m, id]) => new Promise((resolve) => {
        const t0 = performance.now();
        document.querySelector(`button[data-mode="${m}"]`).click();
        const tick = () => {
          if (document.querySelector(`[data-testid="${id}"]`)) requestAnimationFrame(() => resolve(performance.now() - t0));
          else requestAnimationFrame(tick);
        };
        tick();
      }), [mode, testId]));
    }

    // One keystroke in the lyrics field already holding 4,000 characters: the field's input
    // handling, the store write and the form's re-render, until the next task may run.
    await page.locator('button[data-mode="harnoval"]').first().click();
    const panel = page.getByTestId('sound-panel');
    await panel.getByRole('tab', { name: 'Music' }).click();
    if ((await panel.getByLabel('Lyrics').count()) === 0) await panel.getByRole('button', { name: 'Add lyrics' }).click();
    const lyrics = panel.getByLabel('Lyrics');
    await lyrics.fill('la la la, '.repeat(LYRICS / 10));
    await lyrics.focus();
    keystroke.push(await typeKeys(page, KEYS));
    plainKeystroke.push(await plainFieldKeys(page, 'textarea', await lyrics.inputValue(), KEYS));
  }
  report('Retexture panel mount (rail click to drawn)', mounts.velunt);
  report('Sound panel mount (rail click to drawn)', mounts.harnoval);
  report('Enhance panel mount (rail click to drawn)', mounts.quimbel);
  report(`lyrics field per keystroke (${LYRICS.toLocaleString('en-US')} characters, ${KEYS} keys)`, keystroke);
  report(`plain text area per keystroke (the same text, ${KEYS} keys)`, plainKeystroke);
  console.log(
    `lyrics field per keystroke against a plain text area with the same text (${runs} interleaved runs, medians): ` +
      `${median(keystroke).toFixed(2)} vs ${median(plainKeystroke).toFixed(2)} ms, ratio ${(median(keystroke) / median(plainKeystroke)).toFixed(2)}x`,
  );
} finally {
  await ctx?.close();
  server?.kill('SIGTERM');
  removeAll(data, profile);
}
