// The saves a page still owes the server (auto-saves waiting for their delay, saves under way).
// The desktop window asks for them before it stops the server: it sends WINDOW_CLOSING_EVENT and
// closes once every promise handed to the event's `waitUntil` has settled, or at its deadline.

export const WINDOW_CLOSING_EVENT = 'ostrelo-window-closing';

export interface WindowClosingDetail {
  waitUntil(promise: Promise<unknown>): void;
}

/** Sends the waiting saves now; resolves once they and any under way have ended. */
export type FinishSaves = () => Promise<void>;

const finishers = new Set<FinishSaves>();

export function registerPendingSaves(finish: FinishSaves): () => void {
  finishers.add(finish);
  return () => finishers.delete(finish);
}

/** Every registered store's saves, side by side; a failed one does not hold up the others. */
export async function finishPendingSaves(): Promise<void> {
  await Promise.allSettled([...finishers].map((finish) => finish()));
}

export function finishSavesWhenWindowCloses(win: Window = window): () => void {
  const closing = (event: Event) => {
    const detail = (event as CustomEvent<WindowClosingDetail | undefined>).detail;
    detail?.waitUntil?.(finishPendingSaves());
  };
  win.addEventListener(WINDOW_CLOSING_EVENT, closing);
  return () => win.removeEventListener(WINDOW_CLOSING_EVENT, closing);
}
