// Run in the desktop window's page by bench/host_dialogs.py, as the body of an async function
// after `const options = {runs, watchMs, holdMs, looks, held}`. `looks` maps a name to a style
// laid over the page for it (the page as built has none). Enters the studio, then opens the
// Settings dialog from the rail once, then `runs` times in every look, the looks by turns, and
// gives per opening the animation frames from the click on until the blur is all in. Last it
// leaves the dialog open in the first look of `held` and lays the second over it after
// `holdMs`, so that the screen can be grabbed in both.
if (location.protocol !== 'http:') return null; // the embedded page, before the server's
// The probe runs this each time it reports the page, which may be twice in one load: a second
// copy beside the first would open and close the same dialog in the middle of the first's watch.
if (window.__dialogBenchStarted) return null;
window.__dialogBenchStarted = true;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const until = async (what, find) => {
  for (const end = Date.now() + 60000; Date.now() < end; await sleep(50)) {
    const found = find();
    if (found) return found;
  }
  throw new Error(`timed out waiting for ${what}`);
};
const dialog = () => document.querySelector('[role="dialog"]');
// The blur is in once the body asks what lies under the dialogs to be blurred.
const blurIn = () => document.body.hasAttribute('data-dialog-blur');
const underlay = () => document.querySelector('[data-dialog-underlay]');

(await until('the landing', () => document.querySelector('[data-testid="landing"] button[data-mode="image"]'))).click();
await until('the studio', () => !document.querySelector('[data-testid="landing"]'));
const settings = await until('the rail', () => document.querySelector('button[aria-label="Settings"]'));

const style = document.createElement('style');
document.head.append(style);
const wear = (look) => (style.textContent = options.looks[look]);

const longTasks = PerformanceObserver.supportedEntryTypes.includes('longtask');
let tasks = [];
if (longTasks) new PerformanceObserver((list) => tasks.push(...list.getEntries())).observe({ type: 'longtask' });

// One opening: frames from the click on, when the dialog was first drawn and when its last
// blur came in.
async function open(look) {
  wear(look);
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  tasks = [];
  const frames = new Promise((done) => {
    const times = [];
    let shown = null;
    let full = null;
    const t0 = performance.now();
    const tick = (t) => {
      times.push(t - t0);
      if (shown === null && dialog()) shown = t - t0;
      if (full === null && blurIn()) full = t - t0;
      // At least `watchMs`, and on until a while after the blur is all in (10 s at most).
      const watching = t - t0 < options.watchMs || full === null || t - t0 < full + 300;
      if (watching && t - t0 < 10000) requestAnimationFrame(tick);
      else done({ times, shown, full, t0 });
    };
    requestAnimationFrame(tick);
  });
  settings.click();
  const run = await frames;
  run.filter = getComputedStyle(underlay()).filter;
  run.tasks = tasks.filter((t) => t.startTime >= run.t0).map((t) => t.duration);
  document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  await until('the dialog to close', () => !dialog());
  await sleep(500);
  return run;
}

const looks = Object.keys(options.looks);
const first = await open(looks[0]); // also loads the dialog's code
const runs = [];
for (let i = 0; i < options.runs; i++) {
  // The order turns each round, so no look always follows the same one.
  for (let k = 0; k < looks.length; k++) {
    const look = looks[(i + k) % looks.length];
    runs.push({ look, ...(await open(look)) });
  }
}

const [before, after] = options.held;
wear(before);
settings.click();
await until('the blur', blurIn);
await sleep(500);
const switchAt = performance.timeOrigin + performance.now() + options.holdMs;
setTimeout(() => wear(after), options.holdMs);
return { first, runs, longTasks, switchAt, size: [innerWidth, innerHeight], dpr: devicePixelRatio, agent: navigator.userAgent };
