// Messages of the event stream, handed on a run at a time: at once in a calm stream, at most
// every STREAM_HAND_INTERVAL_MS in a busy one, so a thousand progress steps a second reach the
// page in ten tasks, not a thousand.

export const STREAM_HAND_INTERVAL_MS = 100;

export interface RunClock {
  now: () => number;
  /** Runs `callback` after `ms`; the answer cancels it. */
  schedule: (callback: () => void, ms: number) => () => void;
}

export const liveClock: RunClock = {
  now: () => performance.now(),
  schedule: (callback, ms) => {
    const timer = setTimeout(callback, ms);
    return () => clearTimeout(timer);
  },
};

export interface MessageRuns {
  add(data: string): void;
  /** Hands on what waits, now. */
  flush(): void;
  /** Drops what waits; nothing more is handed on. */
  stop(): void;
}

export function createMessageRuns(hand: (run: string[]) => void, clock: RunClock = liveClock): MessageRuns {
  let run: string[] = [];
  let cancel: (() => void) | null = null;
  let lastHanded = -Infinity;
  let stopped = false;
  const flush = () => {
    cancel?.();
    cancel = null;
    if (stopped || run.length === 0) return;
    lastHanded = clock.now();
    const taken = run;
    run = [];
    hand(taken);
  };
  return {
    add(data) {
      if (stopped) return;
      run.push(data);
      if (cancel) return;
      const wait = lastHanded + STREAM_HAND_INTERVAL_MS - clock.now();
      if (wait <= 0) flush();
      else cancel = clock.schedule(flush, wait);
    },
    flush,
    stop() {
      stopped = true;
      cancel?.();
      cancel = null;
      run = [];
    },
  };
}
