// One server-sent event connection with a doubling reconnect back-off of our own (the
// browser's built-in retry is cut by closing the failed connection).

export const RECONNECT_INITIAL_MS = 1000;
export const RECONNECT_MAX_MS = 30000;

export interface EventSourceLike {
  onopen: ((event: Event) => void) | null;
  onerror: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  close(): void;
}

export interface StreamHooks {
  url: string;
  open: (url: string) => EventSourceLike;
  onMessage: (data: string) => void;
  /** A first connection after a loss (not the very first one). */
  onRecovered: () => void;
  /** The first failure of a run of failures. */
  onLost: () => void;
  setTimer?: (callback: () => void, ms: number) => ReturnType<typeof setTimeout>;
  clearTimer?: (timer: ReturnType<typeof setTimeout>) => void;
}

export interface ReconnectingStream {
  stop(): void;
}

export function startReconnectingStream(hooks: StreamHooks): ReconnectingStream {
  const setTimer = hooks.setTimer ?? ((callback, ms) => setTimeout(callback, ms));
  const clearTimer = hooks.clearTimer ?? ((timer) => clearTimeout(timer));
  let source: EventSourceLike | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let delay = RECONNECT_INITIAL_MS;
  let lost = false;
  let stopped = false;

  const connect = () => {
    timer = null;
    source?.close();
    const current = hooks.open(hooks.url);
    source = current;
    current.onopen = () => {
      if (source !== current) return;
      delay = RECONNECT_INITIAL_MS;
      if (lost) {
        lost = false;
        hooks.onRecovered();
      }
    };
    current.onmessage = (event) => {
      if (source === current) hooks.onMessage(String(event.data));
    };
    current.onerror = () => {
      if (source !== current || stopped) return;
      current.close();
      source = null;
      if (!lost) {
        lost = true;
        hooks.onLost();
      }
      timer = setTimer(connect, delay);
      delay = Math.min(delay * 2, RECONNECT_MAX_MS);
    };
  };

  connect();
  return {
    stop() {
      stopped = true;
      source?.close();
      source = null;
      if (timer !== null) clearTimer(timer);
      timer = null;
    },
  };
}
