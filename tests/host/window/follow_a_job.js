// Body of an async function the probe runs in each page it shows (OSTRELO_PROBE_SCRIPT). In
// the server's page it queues an image job and waits for the page to learn that it ended,
// which only the page's event stream tells it: the window's engine must hand the page the
// stream as it comes.
if (location.origin !== 'http://localhost:8000') return { skipped: location.href };
// The probe runs this once each time it reports the page, which may be more than once a load.
if (window.__followStarted) return { skipped: 'already running in this page' };
window.__followStarted = true;
const until = async (what, test, ms) => {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise((done) => setTimeout(done, 50))) {
    const value = test();
    if (value) return value;
  }
  throw new Error(`timed out waiting for ${what}`);
};

const landing = await until('the landing', () => document.querySelector('[data-testid="landing"] button[data-mode="image"]'), 30000);
landing.click();
await until('the mode', () => !document.querySelector('[data-testid="landing"]'), 30000);
const answer = await fetch('/api/queue/image', {
  method: 'POST',
  headers: { 'Content-Type': 'application/json', 'X-Ostrelo-Client': 'studio' },
  body: JSON.stringify({ prompt: 'a lighthouse at dusk', style: 'default', aspect_ratio: '9:16', model: 'z-image', enhance: false, language: 'en' }),
});
if (!answer.ok) throw new Error(`queue/image answered ${answer.status}: ${await answer.text()}`);
const toasts = () => [...document.querySelectorAll('[data-testid="toasts"] [role="status"]')].map((node) => node.textContent.trim());
const toast = await until('the end of the job', () => toasts().find((text) => text.includes('generation complete')), 60000);
return { toast };
