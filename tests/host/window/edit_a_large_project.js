// Body of an async function the probe runs in each page it shows (OSTRELO_PROBE_SCRIPT). In
// the server's page it makes an editor project larger than a request that outlives its page
// may carry (64 KiB), opens it in the editor, deletes its one clip from the keyboard and
// returns at once: the change is still waiting for its automatic save.
if (location.origin !== 'http://localhost:8000') return { skipped: location.href };
// The probe runs this once each time it reports the page, which may be more than once a load;
// a second run beside the first would make and edit a project of its own.
if (window.__closingEditStarted) return { skipped: 'already running in this page' };
window.__closingEditStarted = true;
const headers = { 'X-Ostrelo-Client': 'studio', 'Content-Type': 'application/json' };
const api = async (method, path, body) => {
  const answer = await fetch(`/api/fiskarel${path}`, { method, headers, body: body && JSON.stringify(body) });
  if (!answer.ok) throw new Error(`${method} ${path}: ${answer.status} ${await answer.text()}`);
  return answer.json();
};
const until = async (what, test, ms = 30000) => {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise((done) => setTimeout(done, 50))) {
    const value = test();
    if (value) return value;
  }
  throw new Error(`timed out waiting for ${what}`);
};

const name = 'Closing keeps this';
const { id } = await api('POST', '/projects', { name, data: null });
const subtitles = Array.from({ length: 600 }, (_, i) => ({ id: `s${i}`, start: i, end: i + 0.8, text: `line ${i} `.padEnd(150, '.') }));
const clips = [{ id: 'only', type: 'image', trackIndex: 1, startTime: 0, duration: 5, sourcePath: '' }];
await api('PUT', `/projects/${encodeURIComponent(id)}`, { data: { clips, subtitles } });

const landing = document.querySelector('[data-testid="landing"] button[data-mode="image"]');
if (landing) landing.click();
(await until('the editor entry', () => document.querySelector('[data-testid="open-editor"]'))).click();
(await until('the project card', () => document.querySelector(`li[aria-label="${name}"]`))).click();
await until('its clip', () => document.querySelectorAll('[data-testid="timeline-clip"]').length === 1);
const press = (key, ctrlKey = false) =>
  document.body.dispatchEvent(new KeyboardEvent('keydown', { key, ctrlKey, bubbles: true, cancelable: true }));
press('a', true);
press('Delete');
await until('the clip to go', () => document.querySelectorAll('[data-testid="timeline-clip"]').length === 0, 5000);
return { id, bytes: JSON.stringify({ clips, subtitles }).length };
