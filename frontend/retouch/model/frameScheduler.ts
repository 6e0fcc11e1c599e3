// At most one pending animation frame for a piece of work: a burst of changes within
// one frame runs it once, with the latest state.

export interface FrameClock {
  request(callback: () => void): number;
  cancel(id: number): void;
}

export interface FrameScheduler {
  schedule(): void;
  cancel(): void;
}

export function createFrameScheduler(run: () => void, clock: FrameClock): FrameScheduler {
  let pending: number | null = null;
  const cancel = () => {
    if (pending !== null) clock.cancel(pending);
    pending = null;
  };
  return {
    schedule() {
      cancel();
      pending = clock.request(() => {
        pending = null;
        run();
      });
    },
    cancel,
  };
}
