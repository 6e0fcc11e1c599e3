// Workspace benchmark: the built page on the real stand-in, timed with the browser's clock.
// Frame times are the gaps between animation frames while the pointer moves; the figure that
// matters is the longest one (target: none over 16 ms).
import { exitIfPortTaken, launchChromium, median, origin, removeAll, startPelmar, tempDir } from './browserBench.mjs';

const runs = Number(process.argv[2] ?? 5);
const CLIPS = 500;
const TRACKS = ['V1', 'V2', 'V3', 'V4', 'A1', 'A2', 'A3', 'A4'];

const report = (name, xs, unit = 'ms') =>
  console.log(`${name}: median ${median(xs).toFixed(2)} ${unit} (min ${Math.min(...xs).toFixed(2)}, max ${Math.max(...xs).toFixed(2)}, ${xs.length} runs)`);

function document500() {
  const tracks = TRACKS.map((id) => ({ id, name: id, kind: id.startsWith('A') ? 'audio' : 'video', muted: false, solo: false, locked: false, volume: 1, height: 60 }));
  const perTrack = CLIPS / TRACKS.length;
  const clips = [];
  TRACKS.forEach((id, trackIndex) => {
    for (let i = 0; i < perTrack; i++) {
      clips.push({
        id: `c${trackIndex}_${i}`, assetId: null, sourcePath: `/media/${id}_${i}.mp4`, type: id.startsWith('A') ? 'audio' : 'video',
        trackIndex, startTime: i * 2.5, duration: 2, trimStart: 0, trimEnd: 0, speed: 1, reversed: false, muted: false, volume: 1,
        flipH: false, flipV: false, opacity: 100, fadeIn: 0, fadeOut: 0,
        transitionIn: { type: 'none', duration: 0.5 }, transitionOut: { type: 'none', duration: 0.5 },
        colorCorrection: { brightness: 0, contrast: 0, saturation: 0, temperature: 0, tint: 0, exposure: 0, highlights: 0, shadows: 0 },
        colorLabel: 'default',
      });
    }
  });
  return {
    global_settings: { target_resolution: { width: 1920, height: 1080 }, fps: 30, sample_rate: 48000 },
    tracks, clips, assets: [], ducking_settings: { target_db: -12, attack_ms: 50, release_ms: 300 }, subtitles: [],
    subtitleStyle: { fontFamily: 'Inter', fontSize: 32, color: '#ffffff', align: 'center', vPosition: 90 },
  };
}

/** Frame gaps while `gesture` runs in the page's own clock. */
async function frameTimes(page, gesture) {
  await page.evaluate(() => {
    window.__frames = [];
    let last = performance.now();
    const tick = (now) => {
      window.__frames.push(now - last);
      last = now;
      if (window.__recording) requestAnimationFrame(tick);
    };
    window.__recording = true;
    requestAnimationFrame(tick);
  });
  await gesture();
  return page.evaluate(() => {
    window.__recording = false;
    return window.__frames.slice(1);
  });
}

await exitIfPortTaken();

const data = tempDir('workspace-bench');
const profile = tempDir('workspace-profile');
let server;
let ctx;
try {
  server = await startPelmar(data, 0.01);
  const created = await (await fetch(`${origin}/api/fiskarel/projects`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ name: 'Bench 500', data: null }) })).json();
  await fetch(`${origin}/api/fiskarel/projects/${created.id}`, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ data: document500() }) });

  ctx = await launchChromium(profile, { width: 1440, height: 900 });
  const page = ctx.pages()[0] ?? (await ctx.newPage());
  await page.addInitScript(() => sessionStorage.setItem('ostrelo_show_landing', 'false'));
  await page.goto(`${origin}/`);
  await page.getByTestId('open-editor').waitFor({ timeout: 20000 });

  const opens = [];
  const dragMax = [];
  const dragMedian = [];
  const scrubMax = [];
  const scrubMedian = [];
  for (let run = 0; run < runs; run++) {
    await page.goto(`${origin}/`);
    await page.getByTestId('open-editor').click();
    const card = page.getByRole('listitem', { name: 'Bench 500' });
    await card.waitFor();
    // Open: from the click on the card (after its double-click wait) until all 500 clips are drawn.
    const t0 = Date.now();
    await card.click();
    await page.waitForFunction((n) => document.querySelectorAll('[data-testid="timeline-clip"]').length >= n, CLIPS, { timeout: 30000 }).catch(async (e) => {
      console.error("clips drawn:", await page.locator('[data-testid="timeline-clip"]').count());
      throw e;
    });
    opens.push(Date.now() - t0 - 250);

    const area = await page.getByTestId('timeline-area').boundingBox();
    // Drag the first V2 clip along with snapping on, 120 moves.
    const drag = await frameTimes(page, async () => {
      await page.mouse.move(area.x + 80, area.y + 90);
      await page.mouse.down();
      for (let i = 1; i <= 120; i++) await page.mouse.move(area.x + 80 + i * 4, area.y + 90);
      await page.mouse.up();
    });
    dragMax.push(Math.max(...drag));
    dragMedian.push(median(drag));
    await page.keyboard.press('Control+z');

    const ruler = await page.getByTestId('timeline-ruler').boundingBox();
    const scrub = await frameTimes(page, async () => {
      await page.mouse.move(ruler.x + 10, ruler.y + 10);
      await page.mouse.down();
      for (let i = 1; i <= 120; i++) await page.mouse.move(ruler.x + 10 + i * 8, ruler.y + 10);
      await page.mouse.up();
    });
    scrubMax.push(Math.max(...scrub));
    scrubMedian.push(median(scrub));
    await page.evaluate(() => undefined);
  }
  report('open project of 500 clips', opens);
  report('drag with snapping, longest frame', dragMax);
  report('drag with snapping, median frame', dragMedian);
  report('ruler scrub, longest frame', scrubMax);
  report('ruler scrub, median frame', scrubMedian);
} finally {
  await ctx?.close();
  server?.kill('SIGTERM');
  removeAll(data, profile);
}
