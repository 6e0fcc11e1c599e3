// The server's word that some records could not be read: a toast that stays until clicked,
// shown as soon as a toast host is mounted to show it (the studio's grid may still be loading),
// and then the server hears that it was shown, so no later start says it again.
import { recordsLostShown } from '../api/client';
import { showToast, toastHostMounted } from '../feedback/toast';

export const NOTICE_RETRY_MS = 250;

export interface NoticeDeps {
  /** Shows the notice; false while nothing is mounted to show it. */
  show: (reason: string) => boolean;
  shown: () => Promise<void>;
  setTimer: (callback: () => void, ms: number) => ReturnType<typeof setTimeout>;
  clearTimer: (timer: ReturnType<typeof setTimeout>) => void;
}

const defaultDeps: NoticeDeps = {
  show: (reason) => {
    if (!toastHostMounted()) return false;
    showToast(reason, 'error');
    return true;
  },
  shown: recordsLostShown,
  setTimer: (callback, ms) => setTimeout(callback, ms),
  clearTimer: (timer) => clearTimeout(timer),
};

/** Shows the notice once; returns a stop function for a page that goes before it could. */
export function tellRecordsLost(reason: string, deps: NoticeDeps = defaultDeps): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let stopped = false;
  const attempt = () => {
    timer = null;
    if (stopped) return;
    if (!deps.show(reason)) {
      timer = deps.setTimer(attempt, NOTICE_RETRY_MS);
      return;
    }
    // Unheard, the next start says it again: better twice than never.
    deps.shown().catch(() => undefined);
  };
  attempt();
  return () => {
    stopped = true;
    if (timer !== null) deps.clearTimer(timer);
  };
}
