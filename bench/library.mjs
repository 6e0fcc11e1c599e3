// A library that grows: at 1,000 and at 20,000 outputs (LIBRARY_SIZES), with the gallery open
// in Chromium, each new output is an image job run on the real stand-in. For each: the time
// from the job's end (its file's announcement on the event stream) to its tile in the gallery, and the
// server's CPU time for the whole output (job, announcement, the page's requests, the
// library's own upkeep a few seconds on), and the page's main-thread work for it (a trace of
// the renderer's main thread from the job's start until its tile is drawn: wall and CPU). Sizes take turns within each run
// (two turns of one size in a row share a start); medians of LIBRARY_RUNS runs of LIBRARY_OUTPUTS outputs, the larger
// size against the smaller.
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import {
  exitIfPortTaken,
  launchChromium,
  mainThreadTracer,
  median,
  origin,
  removeAll,
  root,
  startPelmar,
  tempDir,
  until,
} from "./browserBench.mjs";

const sizes = (process.env.LIBRARY_SIZES ?? "1000,20000")
  .split(",")
  .map(Number);
const runs = Number(process.env.LIBRARY_RUNS ?? 5);
const perRun = Number(process.env.LIBRARY_OUTPUTS ?? 2);
// Longer than the library's scan after its own changes settle (2.5 s), so that counts too.
const UPKEEP_MS = 3500;
const TICKS_PER_SECOND = 100; // USER_HZ of /proc/<pid>/stat on Linux

/** User and system CPU of a process so far, in ms. */
function cpuMs(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8")
    .split(") ")[1]
    .split(" ");
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / TICKS_PER_SECOND;
}

/**
 * Follows the server's event stream; `ended(id)` resolves at the job's end with its time and
 * item: the announcement of its file (just before its "complete"), which the page may take first.
 */
async function followJobs() {
  const ends = new Map();
  const waiting = new Map();
  const kept = new Map(); // file name: when its output_ready came
  const controller = new AbortController();
  const answer = await fetch(`${origin}/api/events`, {
    signal: controller.signal,
  });
  const reader = answer.body.getReader();
  const decoder = new TextDecoder();
  let buffer = "";
  (async () => {
    for (;;) {
      const { value, done } = await reader.read().catch(() => ({ done: true }));
      if (done) return;
      buffer += decoder.decode(value, { stream: true });
      let cut;
      while ((cut = buffer.indexOf("\n\n")) >= 0) {
        const block = buffer.slice(0, cut);
        buffer = buffer.slice(cut + 2);
        if (!block.startsWith("data: ")) continue;
        const { type, data } = JSON.parse(block.slice(6));
        if (type !== "item_updated" || data.status !== "complete") continue;
        const end = { at: Date.now(), item: data };
        ends.set(data.id, end);
        waiting.get(data.id)?.(end);
      }
    }
  })();
  return {
    ended: (id) =>
      ends.has(id)
        ? Promise.resolve(ends.get(id))
        : new Promise((resolve) => waiting.set(id, resolve)),
    stop: () => controller.abort(),
  };
}

// In the page: notes the wall time of the frame after each tile first appears.
const watchTiles = () => {
  window.__tileSeen = {};
  const note = (el) => {
    const name = el.dataset?.filename;
    if (name && !(name in window.__tileSeen)) {
      window.__tileSeen[name] = null;
      requestAnimationFrame(() => (window.__tileSeen[name] = Date.now()));
    }
  };
  new MutationObserver((changes) => {
    for (const change of changes)
      for (const node of change.addedNodes)
        if (node.nodeType === 1)
          [node, ...node.querySelectorAll("[data-filename]")].forEach(note);
  }).observe(document.body, { childList: true, subtree: true });
};

/** `turns` runs of one size on one start of its server and page: each run's figures. */
async function oneSize(dataDir, turns) {
  const profile = tempDir("library-profile");
  const server = await startPelmar(dataDir, 0.02);
  let ctx;
  let events;
  const figures = Array.from({ length: turns }, () => ({ latency: [], cpu: [], pageBusy: [], pageCpu: [] }));
  try {
    ctx = await launchChromium(profile, { width: 1600, height: 1000 });
    const page = ctx.pages()[0] ?? (await ctx.newPage());
    await page.addInitScript(() =>
      sessionStorage.setItem("ostrelo_show_landing", "false"),
    );
    await page.goto(`${origin}/`);
    const gallery = page.getByRole("button", { name: "Gallery", exact: true });
    await gallery.waitFor({ state: "visible", timeout: 60000 });
    await gallery.click();
    await page.locator("[data-filename]").first().waitFor({ timeout: 60000 });
    await page.evaluate(watchTiles);
    const tracer = mainThreadTracer(await ctx.newCDPSession(page));
    events = await followJobs();
    await page.waitForTimeout(UPKEEP_MS); // the start's own work done
    for (let n = 0; n < turns * perRun; n++) {
      const { latency, cpu, pageBusy, pageCpu } = figures[Math.floor(n / perRun)];
      const i = n % perRun;
      const before = cpuMs(server.pid);
      await tracer.start();
      const job = await (
        await fetch(`${origin}/api/queue/image`, {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify({
            prompt: `library bench ${i}`,
            aspect_ratio: "1:1",
            seed: i + 1,
          }),
        })
      ).json();
      const end = await events.ended(job.id);
      const name = end.item.image_url.split("/").pop();
      await until(
        `the tile of ${name}`,
        () => page.evaluate((n) => window.__tileSeen[n] != null, name),
        30000,
      );
      latency.push(
        (await page.evaluate((n) => window.__tileSeen[n], name)) - end.at,
      );
      await page.evaluate(
        () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))),
      );
      const tasks = await tracer.stopTasks();
      pageBusy.push(tasks.reduce((sum, t) => sum + t.ms, 0));
      pageCpu.push(tasks.reduce((sum, t) => sum + t.cpuMs, 0));
      await page.waitForTimeout(UPKEEP_MS);
      cpu.push(cpuMs(server.pid) - before);
    }
  } finally {
    events?.stop();
    await ctx?.close();
    server.kill("SIGTERM");
    await new Promise((resolve) => server.once("exit", resolve));
    removeAll(profile);
  }
  return figures;
}

await exitIfPortTaken();
const dirs = sizes.map((n) => {
  const dir = tempDir(`library-${n}`);
  spawnSync(
    "python3",
    [join(root, "bench", "gallery_seed.py"), dir, String(n)],
    { stdio: "inherit" },
  );
  return dir;
});
const seen = sizes.map(() => ({ latency: [], cpu: [], pageBusy: [], pageCpu: [] }));
// Alternate which size goes first, so neither always meets a warmer machine. A run begins with
// the size the one before ended with: those two turns share a start of the server and page.
const turns = [];
for (let run = 0; run < runs; run++) {
  for (const k of run % 2 ? [...sizes.keys()].reverse() : [...sizes.keys()]) {
    if (turns.at(-1)?.k === k) turns.at(-1).count++;
    else turns.push({ k, count: 1 });
  }
}
try {
  for (const { k, count } of turns) {
    // One figure per run: the median of its outputs.
    for (const figures of await oneSize(dirs[k], count))
      for (const [key, xs] of Object.entries(figures)) seen[k][key].push(median(xs));
  }
} finally {
  removeAll(...dirs);
}
const show = (xs) =>
  `${median(xs).toFixed(0)} ms (runs: ${xs.map((x) => x.toFixed(0)).join(", ")})`;
sizes.forEach((n, k) => {
  console.log(
    `library of ${n.toLocaleString("en-US")} outputs: job end to its tile ${show(seen[k].latency)}; server CPU per new output ${show(seen[k].cpu)}; ` +
      `page main thread per new output: busy ${show(seen[k].pageBusy)}, CPU ${show(seen[k].pageCpu)}`,
  );
});
const [small, large] = [0, sizes.length - 1];
const ratio = (key) =>
  (median(seen[large][key]) / median(seen[small][key])).toFixed(2);
console.log(
  `library ${sizes[large].toLocaleString("en-US")} against ${sizes[small].toLocaleString("en-US")} outputs (${runs} runs of ${perRun}, medians): ` +
    `job end to tile ${median(seen[large].latency).toFixed(0)} vs ${median(seen[small].latency).toFixed(0)} ms, ${ratio("latency")}x; ` +
    `server CPU per new output ${median(seen[large].cpu).toFixed(0)} vs ${median(seen[small].cpu).toFixed(0)} ms, ${ratio("cpu")}x; ` +
    `page main thread per new output: busy ${median(seen[large].pageBusy).toFixed(0)} vs ${median(seen[small].pageBusy).toFixed(0)} ms, ${ratio("pageBusy")}x, ` +
    `CPU ${median(seen[large].pageCpu).toFixed(0)} vs ${median(seen[small].pageCpu).toFixed(0)} ms, ${ratio("pageCpu")}x`,
);
