// Storyboard benchmark: a project of N shots with pictures and image takes, opened and
// reordered in Debian Chromium against the real stand-in. The reorder's reference, run by run: a
// plain grid of the same pictures laid over the page, its first card dragged onto the third.
import { exitIfPortTaken, launchChromium, mainThreadTracer, median, origin, removeAll, startPelmar, tempDir, until } from './browserBench.mjs';

const count = Number(process.argv[2] ?? 40);
const runs = Number(process.argv[3] ?? 7);
const api = `${origin}/api/orbek`;
const send = async (method, path, body) => {
  const res = await fetch(`${api}${path}`, { method, headers: body ? { 'Content-Type': 'application/json' } : {}, body: body && JSON.stringify(body) });
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status}`);
  return res.status === 204 ? null : res.json().catch(() => null);
};

/** Every shot's picture made once more: each run adds a take per shot. */
async function pictureRun(id) {
  const before = (await send('GET', `/projects/${id}`)).shots.map((s) => s.image_url);
  await send('POST', '/generate/images', { project_id: id, shot_numbers: null });
  await until('the pictures', async () => {
    const shots = (await send('GET', `/projects/${id}`)).shots;
    return shots.every((s, i) => s.image_url && s.image_url !== before[i]);
  }, 120000);
}

// In the page: resolves once the storyboard shows `n` pictures and two frames are drawn.
const waitPictures = (n) => new Promise((resolve) => {
  const t0 = performance.now();
  const tick = () => {
    if (document.querySelectorAll('[data-stage="storyboard"] [data-shot] img').length >= n) {
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - t0)));
    } else requestAnimationFrame(tick);
  };
  tick();
});

// In the page: resolves once the first card shows another picture and two frames are drawn.
const waitFirstChanged = ([card, src]) => new Promise((resolve) => {
  const tick = () => {
    if (document.querySelector(`${card} img`)?.getAttribute('src') !== src) requestAnimationFrame(() => requestAnimationFrame(() => resolve()));
    else requestAnimationFrame(tick);
  };
  tick();
});

// In the page: the plain grid of the storyboard's pictures, whose cards move where they are dropped.
const addPlainGrid = () => {
  const grid = document.createElement('div');
  grid.id = 'bench-plain-grid';
  grid.style.cssText = 'position:fixed;inset:0;z-index:2147483647;background:#111;display:grid;grid-template-columns:repeat(8,1fr);gap:8px;padding:8px;overflow:auto';
  let dragged = null;
  for (const img of document.querySelectorAll('[data-shot] img')) {
    const card = document.createElement('div');
    card.draggable = true;
    card.dataset.plainShot = '';
    const picture = document.createElement('img');
    picture.src = img.getAttribute('src');
    picture.style.width = '100%';
    card.append(picture);
    card.addEventListener('dragstart', () => { dragged = card; });
    card.addEventListener('dragover', (e) => e.preventDefault());
    card.addEventListener('drop', (e) => {
      e.preventDefault();
      if (dragged && dragged !== card) card.after(dragged);
    });
    grid.append(card);
  }
  document.body.append(grid);
  return Promise.all([...grid.querySelectorAll('img')].map((i) => i.decode().catch(() => undefined)));
};

await exitIfPortTaken();
const data = tempDir('storyboard-bench');
const profile = tempDir('storyboard-profile');
let server;
let ctx;
try {
  server = await startPelmar(data, 0.005);
  const project = await send('POST', '/projects', { name: 'Bench', concept: 'A long film', mode: 'manual', medium: 'freeform' });
  await send('PUT', `/projects/${project.id}`, { stage: 'storyboard', selected_style: 'noir' });
  for (let i = 0; i < count; i++) await send('POST', `/projects/${project.id}/shots`, { prompt: `shot ${i + 1}`, duration: 3, insert_after: i });
  await pictureRun(project.id);
  await pictureRun(project.id);

  ctx = await launchChromium(profile, { width: 1600, height: 1000 });
  const page = ctx.pages()[0] ?? (await ctx.newPage());
  await page.addInitScript(() => sessionStorage.setItem('ostrelo_show_landing', 'false'));
  const tracer = mainThreadTracer(await ctx.newCDPSession(page));

  const open = [], reorderTask = [], reorderWall = [], plainTask = [];
  for (let run = 0; run < runs; run++) {
    await page.goto(`${origin}/`);
    const rail = page.getByRole('button', { name: 'Storyboard', exact: true });
    await rail.waitFor({ state: 'visible', timeout: 20000 });
    await page.waitForLoadState('networkidle');
    await rail.click();
    const card = page.locator(`[data-project="${project.id}"]`);
    await card.waitFor();
    const [, tOpen] = await Promise.all([card.click(), page.evaluate(waitPictures, count)]);
    open.push(tOpen);
    await page.waitForLoadState('networkidle');
    await page.waitForTimeout(300);

    await tracer.start();
    const wall0 = Date.now();
    const firstSrc = await page.locator('[data-shot] img').first().getAttribute('src');
    await page.locator('[data-shot]').first().dragTo(page.locator('[data-shot]').nth(2));
    await page.evaluate(waitFirstChanged, ['[data-shot]', firstSrc]);
    reorderWall.push(Date.now() - wall0);
    reorderTask.push(await tracer.stop());

    await page.evaluate(addPlainGrid);
    await page.waitForTimeout(300);
    await tracer.start();
    const plainFirst = await page.locator('[data-plain-shot] img').first().getAttribute('src');
    await page.locator('[data-plain-shot]').first().dragTo(page.locator('[data-plain-shot]').nth(2));
    await page.evaluate(waitFirstChanged, ['[data-plain-shot]', plainFirst]);
    plainTask.push(await tracer.stop());
    await page.evaluate(() => document.getElementById('bench-plain-grid').remove());
  }
  const fmt = (xs) => `${median(xs).toFixed(1)} ms (runs: ${xs.map((x) => x.toFixed(0)).join(', ')})`;
  console.log(`storyboard of ${count} shots with pictures and takes, ${runs} runs, medians`);
  console.log(`  open to rendered storyboard stage:      ${fmt(open)}`);
  console.log(`  one shot reorder, main-thread task time: ${fmt(reorderTask)}`);
  console.log(`  one shot reorder, drag to repaint (wall): ${fmt(reorderWall)}`);
  console.log(`  plain grid of the same pictures, one card dragged, main-thread task time: ${fmt(plainTask)}`);
  console.log(
    `storyboard shot reorder against a plain grid of the same pictures (${runs} interleaved runs, medians): main-thread task time ` +
      `${median(reorderTask).toFixed(1)} vs ${median(plainTask).toFixed(1)} ms, ratio ${(median(reorderTask) / median(plainTask)).toFixed(2)}x`,
  );
} finally {
  await ctx?.close();
  server?.kill();
  removeAll(data, profile);
}
