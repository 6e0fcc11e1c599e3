// Workspace benchmark: the built page on the real stand-in, timed with the browser's clock.
// The ruler scrub has a reference, interleaved with it in each run: a plain page of the same
// 500 boxes on 8 rows, whose ruler moves a playhead line as the pointer drags, the same moves.
// While the pointer moves, two views of the same gesture: the gaps between animation frames
// (they sit on the 60 Hz beat, so a gap over one beat is a dropped frame) and, from a trace,
// the renderer main thread's tasks (target: none over 16 ms). On a loaded machine the wall
// times count the time the thread waited for a core; its CPU time is the page's own work. The
// same trace splits a frame's CPU into the browser's phases (script, style, layout, paint,
// layerizing, hit tests) and shows what the other threads (decoding, compositing) took beside it.
// The scrub and its reference once more on a busy core: a second Chromium on one core that a
// busy loop (started and ended here) shares with it, as beside a model running
// on the same machine; there each is scrubbed once more with no tracer, as the tracer's own
// work takes a share of that one core (the more, the more tasks the page's threads run). The pointer is driven through the protocol's input events, so no helper script of the test
// driver runs in the page while it is measured. The video clips are real files (four short
// ones, in turn), so a scrub across cuts makes the viewer load and decode as it would for a user.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { busyCore, exitIfPortTaken, launchChromium, mainTasks, mainThreadTracer, median, origin, removeAll, startPelmar, tempDir, threadsNamed } from './browserBench.mjs';

const runs = Number(process.argv[2] ?? 5);
const CLIPS = 500;
const TRACKS = ['V1', 'V2', 'V3', 'V4', 'A1', 'A2', 'A3', 'A4'];

const FRAME_MS = 16;
const TAKES = 4;

/** The clips' media in the stand-in's outputs folder: four 3 s videos of 640x360 with sound. */
function writeTakes(dataDir) {
  const outputs = join(dataDir, 'outputs');
  mkdirSync(outputs, { recursive: true });
  for (let n = 0; n < TAKES; n++) {
    execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i', `testsrc2=s=640x360:r=30:d=3`,
      '-f', 'lavfi', '-i', `sine=frequency=${300 + 100 * n}:duration=3`, '-vf', `hue=h=${90 * n}`,
      '-c:v', 'libx264', '-preset', 'veryfast', '-pix_fmt', 'yuv420p', '-c:a', 'aac', '-shortest', join(outputs, `take${n}.mp4`)]);
  }
}
// A gap between animation frames longer than this missed a beat.
const DROPPED_GAP_MS = 1.5 * (1000 / 60);

const report = (name, xs, unit = 'ms') =>
  console.log(`${name}: median ${median(xs).toFixed(2)} ${unit} (min ${Math.min(...xs).toFixed(2)}, max ${Math.max(...xs).toFixed(2)}, ${xs.length} runs)`);

function document500() {
  const tracks = TRACKS.map((id) => ({ id, name: id, kind: id.startsWith('A') ? 'audio' : 'video', muted: false, solo: false, locked: false, volume: 1, height: 60 }));
  const perTrack = CLIPS / TRACKS.length;
  const clips = [];
  TRACKS.forEach((id, trackIndex) => {
    for (let i = 0; i < perTrack; i++) {
      clips.push({
        id: `c${trackIndex}_${i}`, assetId: null, sourcePath: `/media/take${i % TAKES}.mp4`, type: id.startsWith('A') ? 'audio' : 'video',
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

// What a frame of the renderer's main thread spends its CPU on, by the trace's own events. They
// nest (a hit test may first lay out), so the phases do not add up to the frame.
const PHASES = {
  FunctionCall: 'script',
  UpdateLayoutTree: 'style',
  Layout: 'layout',
  PrePaint: 'pre-paint',
  Paint: 'paint',
  Layerize: 'layerize',
  HitTest: 'hit test',
  MinorGC: 'garbage collection',
  MajorGC: 'garbage collection',
};

/** CPU ms per phase over the trace, outermost events only; the objects laid out and restyled. */
function phaseTimes(events) {
  const mains = threadsNamed(events, 'CrRendererMain');
  const ms = Object.fromEntries(Object.values(PHASES).map((p) => [p, 0]));
  const until = {};
  let layoutObjects = 0;
  let restyled = 0;
  for (const e of events.filter((x) => x.ph === 'X' && PHASES[x.name] && mains.has(`${x.pid}:${x.tid}`)).sort((a, b) => a.ts - b.ts)) {
    if (e.name === 'Layout') layoutObjects = Math.max(layoutObjects, e.args?.beginData?.totalObjects ?? 0);
    if (e.name === 'UpdateLayoutTree') restyled += e.args?.elementCount ?? 0;
    if (e.ts < (until[e.name] ?? -Infinity)) continue;
    until[e.name] = e.ts + e.dur;
    ms[PHASES[e.name]] += (e.tdur ?? e.dur) / 1000;
  }
  return { ms, layoutObjects, restyled, threads: threadTimes(events) };
}

/** CPU ms of each other browser thread's top-level tasks (decoding, compositing, drawing). */
function threadTimes(events) {
  const names = new Map(events.filter((e) => e.ph === 'M' && e.name === 'thread_name').map((e) => [`${e.pid}:${e.tid}`, e.args?.name]));
  const ms = {};
  const until = {};
  for (const e of events.filter((x) => x.ph === 'X' && x.name === 'ThreadControllerImpl::RunTask').sort((a, b) => a.ts - b.ts)) {
    const key = `${e.pid}:${e.tid}`;
    const name = names.get(key);
    if (!name || name === 'CrRendererMain' || e.ts < (until[key] ?? -Infinity)) continue;
    until[key] = e.ts + e.dur;
    ms[name] = (ms[name] ?? 0) + (e.tdur ?? e.dur) / 1000;
  }
  return ms;
}

/** The reference: 500 plain boxes on 8 rows under a ruler that drags a playhead line. */
function plainPage() {
  const perTrack = CLIPS / TRACKS.length;
  const boxes = TRACKS.flatMap((_, row) =>
    Array.from({ length: perTrack }, (_, i) => `<div class="box" style="transform:translate(${i * 200}px,${row * 60 + 2}px)">c${row}_${i}</div>`),
  ).join('');
  return `<!doctype html><style>
    body{margin:0;background:#111;color:#eee;font:10px sans-serif}
    #ruler{height:24px;background:#222;cursor:pointer}
    #area{position:relative;height:${TRACKS.length * 60}px;overflow:hidden;contain:strict}
    .box{position:absolute;left:0;top:0;width:160px;height:56px;background:#3a3733;border-radius:4px;contain:strict}
    #line{position:absolute;left:0;top:0;bottom:0;width:1px;background:#ef4444;will-change:transform}
  </style><div id="ruler"></div><div id="time">0.00</div><div id="area">${boxes}<div id="line"></div></div><script>
    const ruler = document.getElementById('ruler'), line = document.getElementById('line'), time = document.getElementById('time');
    const at = (x) => { line.style.transform = 'translateX(' + x + 'px)'; time.textContent = (x / 80).toFixed(2); };
    ruler.addEventListener('pointerdown', (e) => {
      at(e.clientX);
      const move = (m) => at(m.clientX);
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', () => window.removeEventListener('pointermove', move), { once: true });
    });
  </script>`;
}

/**
 * Frame gaps and main-thread task lengths while `gesture` runs, in the page's own clock; with
 * no tracer, the gaps alone.
 */
async function frameTimes(page, tracer, gesture) {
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
  await tracer?.start();
  await gesture();
  const events = await tracer?.stopEvents();
  const gaps = await page.evaluate(() => {
    window.__recording = false;
    return window.__frames.slice(1);
  });
  return tracer ? { gaps, tasks: mainTasks(events), phases: phaseTimes(events) } : { gaps };
}

/** Per-run figures of one gesture, reported as medians over the runs. */
function gestureFigures(name) {
  const runs = { longestFrame: [], medianFrame: [], droppedFrames: [], untracedDropped: [], longestTask: [], tasksOver: [], longestCpu: [], cpuOver: [] };
  const perFrame = { all: [], ...Object.fromEntries(Object.values(PHASES).map((p) => [p, []])) };
  const counts = { layoutObjects: [], restyled: [] };
  const threads = {};
  return {
    runs,
    add({ gaps, tasks, phases }) {
      for (const [thread, ms] of Object.entries(phases.threads)) (threads[thread] ??= []).push(ms / gaps.length);
      perFrame.all.push(tasks.reduce((sum, t) => sum + t.cpuMs, 0) / gaps.length);
      for (const [phase, ms] of Object.entries(phases.ms)) perFrame[phase].push(ms / gaps.length);
      counts.layoutObjects.push(phases.layoutObjects);
      counts.restyled.push(phases.restyled / gaps.length);
      const wall = tasks.map((t) => t.ms);
      const cpu = tasks.map((t) => t.cpuMs);
      runs.longestFrame.push(Math.max(...gaps));
      runs.medianFrame.push(median(gaps));
      runs.droppedFrames.push(gaps.filter((g) => g > DROPPED_GAP_MS).length);
      runs.longestTask.push(Math.max(0, ...wall));
      runs.tasksOver.push(wall.filter((t) => t > FRAME_MS).length);
      runs.longestCpu.push(Math.max(0, ...cpu));
      runs.cpuOver.push(cpu.filter((t) => t > FRAME_MS).length);
    },
    /** The same gesture again with no tracer recording beside it: on one starved core the tracer's own work takes a share. */
    addUntraced({ gaps }) {
      runs.untracedDropped.push(gaps.filter((g) => g > DROPPED_GAP_MS).length);
    },
    report() {
      report(`${name}, longest frame`, runs.longestFrame);
      report(`${name}, median frame`, runs.medianFrame);
      report(`${name}, frames over one beat`, runs.droppedFrames, 'frames');
      if (runs.untracedDropped.length) report(`${name}, frames over one beat with no tracer`, runs.untracedDropped, 'frames');
      report(`${name}, longest main-thread task (wall)`, runs.longestTask);
      report(`${name}, main-thread tasks over ${FRAME_MS} ms (wall)`, runs.tasksOver, 'tasks');
      report(`${name}, longest main-thread task (CPU)`, runs.longestCpu);
      report(`${name}, main-thread tasks over ${FRAME_MS} ms (CPU)`, runs.cpuOver, 'tasks');
      const phases = Object.entries(perFrame).map(([phase, xs]) => `${phase} ${median(xs).toFixed(2)}`);
      console.log(`${name}, main-thread CPU per frame by phase (ms, medians): ${phases.join(', ')}`);
      const busiest = Object.entries(threads).map(([thread, xs]) => [thread, median(xs)]).sort((a, b) => b[1] - a[1]).slice(0, 4);
      console.log(`${name}, other threads' CPU per frame (ms, medians): ${busiest.map(([t, ms]) => `${t} ${ms.toFixed(2)}`).join(', ')}`);
      console.log(`${name}, elements restyled per frame: median ${median(counts.restyled).toFixed(1)}; layout objects in the page: ${median(counts.layoutObjects)}`);
    },
  };
}

await exitIfPortTaken();

const data = tempDir('workspace-bench');
const profile = tempDir('workspace-profile');
const busyProfile = tempDir('workspace-busy-profile');
const busy = busyCore(busyProfile);
let server;
let ctx;
let busyCtx;
try {
  writeTakes(data);
  server = await startPelmar(data, 0.01);
  const created = await (await fetch(`${origin}/api/fiskarel/projects`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ name: 'Bench 500', data: null }) })).json();
  await fetch(`${origin}/api/fiskarel/projects/${created.id}`, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ data: document500() }) });

  /** A page of the studio in `context`, its tracer, and the pointer strokes driven through the protocol. */
  async function studioPage(context) {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.addInitScript(() => sessionStorage.setItem('ostrelo_show_landing', 'false'));
    await page.goto(`${origin}/`);
    await page.getByTestId('open-editor').waitFor({ timeout: 60000 });
    const cdp = await context.newCDPSession(page);
    const mouse = (type, x, y) =>
      cdp.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1, clickCount: 1 });
    /** A press at `from`, `steps` moves of `dx` pixels, a release. */
    const stroke = async (from, steps, dx) => {
      await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: from.x, y: from.y });
      await mouse('mousePressed', from.x, from.y);
      for (let i = 1; i <= steps; i++) await mouse('mouseMoved', from.x + i * dx, from.y);
      await mouse('mouseReleased', from.x + steps * dx, from.y);
    };
    return { page, tracer: mainThreadTracer(cdp), stroke };
  }
  /** The project of 500 clips opened from the editor's start; the time from the click until every track is drawn. */
  async function openProject(page) {
    await page.goto(`${origin}/`);
    await page.getByTestId('open-editor').click();
    const card = page.getByRole('listitem', { name: 'Bench 500' });
    await card.waitFor({ timeout: 60000 });
    const t0 = Date.now();
    await card.click();
    await page.locator(`[data-clip-id="c${TRACKS.length - 1}_0"]`).waitFor({ timeout: 60000 });
    return Date.now() - t0 - 250;
  }
  /**
   * The ruler scrub, then the plain page's; the page is left on the plain page. With `untraced`,
   * each is scrubbed once more with no tracer, for its frames alone.
   */
  async function scrubBoth({ page, tracer, stroke }, figures, plainFigures, untraced = false) {
    const scrub = async (figures, at) => {
      figures.add(await frameTimes(page, tracer, () => stroke(at, 120, 8)));
      if (!untraced) return;
      await page.waitForTimeout(300);
      figures.addUntraced(await frameTimes(page, null, () => stroke(at, 120, 8)));
    };
    const ruler = await page.getByTestId('timeline-ruler').boundingBox();
    await scrub(figures, { x: ruler.x + 10, y: ruler.y + 10 });
    await page.setContent(plainPage());
    const plainRuler = await page.locator('#ruler').boundingBox();
    await scrub(plainFigures, { x: plainRuler.x + 10, y: plainRuler.y + 10 });
  }

  ctx = await launchChromium(profile, { width: 1440, height: 900 });
  const studio = await studioPage(ctx);
  const { page, tracer, stroke } = studio;
  busyCtx = await launchChromium(busyProfile, { width: 1440, height: 900 }, busy.executablePath);
  const busyStudio = await studioPage(busyCtx);
  const opens = [];
  const drag = gestureFigures('drag with snapping');
  const scrub = gestureFigures('ruler scrub');
  const plainScrub = gestureFigures('plain page of 500 boxes, ruler scrub');
  const busyScrub = gestureFigures(`ruler scrub on a busy core (${busy.core})`);
  const busyPlainScrub = gestureFigures(`plain page of 500 boxes, ruler scrub on a busy core (${busy.core})`);
  for (let run = 0; run < runs; run++) {
    // Open: from the click on the card (after its double-click wait) until the last track's
    // first clip is drawn, that is every track of the timeline.
    opens.push(await openProject(page));

    const area = await page.getByTestId('timeline-area').boundingBox();
    // Drag the first V2 clip along with snapping on, 120 moves.
    drag.add(await frameTimes(page, tracer, () => stroke({ x: area.x + 80, y: area.y + 90 }, 120, 4)));
    await page.keyboard.press('Control+z');

    await scrubBoth(studio, scrub, plainScrub);

    // The same on the busy core; the project opens before the loop starts.
    await openProject(busyStudio.page);
    await busyStudio.page.waitForTimeout(500);
    busy.start();
    try {
      await busyStudio.page.waitForTimeout(300);
      await scrubBoth(busyStudio, busyScrub, busyPlainScrub, true);
    } finally {
      busy.stop();
    }
  }
  report('open project of 500 clips', opens);
  drag.report();
  scrub.report();
  plainScrub.report();
  busyScrub.report();
  busyPlainScrub.report();
  const dropped = (figures, kind = 'droppedFrames') => median(figures.runs[kind]);
  const each = (figures, kind = 'droppedFrames') => figures.runs[kind].join(', ');
  console.log(
    `ruler scrub at 500 clips: ${dropped(scrub)} frames over one beat (median), plain page ${dropped(plainScrub)}; ` +
      `on a busy core ${dropped(busyScrub)} (runs: ${each(busyScrub)}), plain page ${dropped(busyPlainScrub)} (runs: ${each(busyPlainScrub)}); ` +
      `on a busy core with no tracer ${dropped(busyScrub, 'untracedDropped')} (runs: ${each(busyScrub, 'untracedDropped')}), ` +
      `plain page ${dropped(busyPlainScrub, 'untracedDropped')} (runs: ${each(busyPlainScrub, 'untracedDropped')}); ` +
      'goal: no more than the plain page',
  );
} finally {
  busy.stop();
  await busyCtx?.close();
  await ctx?.close();
  server?.kill('SIGTERM');
  removeAll(data, profile, busyProfile);
}
