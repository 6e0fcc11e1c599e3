// Saves a document a while after its last change, for editors whose every keystroke is a
// change (storyboard texts, the timeline document). Saves never overlap, and the value
// saved is always the newest one.

export interface TimerSeam {
  setTimer(callback: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
}

const realTimers: TimerSeam = {
  setTimer: (callback, ms) => setTimeout(callback, ms),
  clearTimer: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
};

export interface AutoSaveOptions<T> {
  save: (value: T) => Promise<void> | void;
  delayMs: number;
  /** A failed save; the change stays lost unless the caller schedules it again. */
  onError?: (error: unknown) => void;
  timers?: TimerSeam;
}

export interface AutoSave<T> {
  /** A change: the wait starts again, and this value replaces any pending one. */
  schedule(value: T): void;
  /** Saves a pending change now (on leaving the view); resolves once every save has ended. */
  flush(): Promise<void>;
  /** Drops a pending change unsaved. */
  cancel(): void;
  hasPending(): boolean;
}

export function createAutoSave<T>({ save, delayMs, onError = () => undefined, timers = realTimers }: AutoSaveOptions<T>): AutoSave<T> {
  let pending: { value: T } | null = null;
  let timer: unknown = null;
  // The end of the running save (or of the last one), so the next one starts after it.
  let running: Promise<void> = Promise.resolve();

  const stopTimer = () => {
    if (timer !== null) timers.clearTimer(timer);
    timer = null;
  };

  const saveNow = (): Promise<void> => {
    stopTimer();
    running = running.then(async () => {
      // Taken when the save starts, so changes made during the wait behind another save count.
      const next = pending;
      pending = null;
      if (!next) return;
      try {
        await save(next.value);
      } catch (error) {
        onError(error);
      }
    });
    return running;
  };

  return {
    schedule(value) {
      pending = { value };
      stopTimer();
      timer = timers.setTimer(() => {
        timer = null;
        void saveNow();
      }, delayMs);
    },
    flush: saveNow,
    cancel() {
      stopTimer();
      pending = null;
    },
    hasPending: () => pending !== null,
  };
}
