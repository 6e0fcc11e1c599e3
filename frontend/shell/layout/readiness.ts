// The readiness poll of /app-status: one request at a time, the next 1 s after each answer
// that is not a ready one, and never a ready verdict sooner than 2 s after the first ask.
import { API_BASE, CLIENT_HEADERS } from '../api/config';

export const READY_MIN_MS = 2000;
export const READY_RETRY_MS = 1000;

export interface ReadinessDeps {
  fetch: (url: string) => Promise<Response>;
  now: () => number;
  setTimer: (callback: () => void, ms: number) => ReturnType<typeof setTimeout>;
  clearTimer: (timer: ReturnType<typeof setTimeout>) => void;
}

const defaultDeps: ReadinessDeps = {
  fetch: (url) => fetch(url, { headers: CLIENT_HEADERS }),
  now: () => Date.now(),
  setTimer: (callback, ms) => setTimeout(callback, ms),
  clearTimer: (timer) => clearTimeout(timer),
};

async function askReady(deps: ReadinessDeps): Promise<boolean> {
  try {
    const res = await deps.fetch(`${API_BASE}/app-status`);
    if (!res.ok) return false;
    const body = (await res.json()) as { ready?: unknown };
    return body?.ready === true;
  } catch {
    return false;
  }
}

/** Polls until the server is ready, then calls onReady once. Returns a stop function. */
export function startReadinessPoll(onReady: () => void, deps: ReadinessDeps = defaultDeps): () => void {
  const started = deps.now();
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const poll = async () => {
    timer = null;
    const ready = await askReady(deps);
    if (stopped) return;
    if (ready) {
      const wait = READY_MIN_MS - (deps.now() - started);
      if (wait <= 0) onReady();
      else timer = deps.setTimer(onReady, wait);
    } else {
      timer = deps.setTimer(() => void poll(), READY_RETRY_MS);
    }
  };

  void poll();
  return () => {
    stopped = true;
    if (timer !== null) deps.clearTimer(timer);
  };
}
