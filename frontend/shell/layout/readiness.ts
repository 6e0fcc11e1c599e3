// The readiness poll of /app-status: one request at a time, the next 1 s after each answer
// that is not a ready one (250 ms in the first seconds, while a server is starting), and never
// a ready verdict sooner than 2 s after the first ask.
import { API_BASE, CLIENT_HEADERS } from '../api/config';
import type { AppStatus } from '../api/types';

export const READY_MIN_MS = 2000;
export const READY_RETRY_MS = 1000;
export const READY_QUICK_RETRY_MS = 250;
export const READY_QUICK_FOR_MS = 5000;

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

async function askStatus(deps: ReadinessDeps): Promise<Partial<AppStatus> | null> {
  try {
    const res = await deps.fetch(`${API_BASE}/app-status`);
    if (!res.ok) return null;
    return ((await res.json()) as Partial<AppStatus> | null) ?? null;
  } catch {
    return null;
  }
}

/**
 * Polls until the server is ready, then calls onReady once; `onRecordsLost` hears once the
 * server's word that some records could not be read. Returns a stop function.
 */
export function startReadinessPoll(
  onReady: () => void,
  deps: ReadinessDeps = defaultDeps,
  onRecordsLost?: (reason: string) => void,
): () => void {
  const started = deps.now();
  let stopped = false;
  let told = false;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const poll = async () => {
    timer = null;
    const status = await askStatus(deps);
    if (stopped) return;
    const lost = status?.records_lost;
    if (typeof lost === 'string' && lost && !told) {
      told = true;
      onRecordsLost?.(lost);
    }
    const ready = status?.ready === true;
    if (ready) {
      const wait = READY_MIN_MS - (deps.now() - started);
      if (wait <= 0) onReady();
      else timer = deps.setTimer(onReady, wait);
    } else {
      const quick = deps.now() - started < READY_QUICK_FOR_MS;
      timer = deps.setTimer(() => void poll(), quick ? READY_QUICK_RETRY_MS : READY_RETRY_MS);
    }
  };

  void poll();
  return () => {
    stopped = true;
    if (timer !== null) deps.clearTimer(timer);
  };
}
