// One reference-set generation at a time, for every way of starting one (the library's
// button, the creation wizard, the upload's angles, a propagated edit). A request made while
// one runs waits its turn, and the next starts whenever the running one settles, success or
// failure, so nothing is left waiting.

export interface ReferenceRunnerState {
  /** The character whose references are being generated, or null. */
  running: string | null;
  /** Characters waiting, in order, each once. */
  queued: string[];
}

export interface ReferenceJob {
  characterId: string;
  /** Requests with the same key are the same work; a repeat while it waits or runs is dropped. */
  key: string;
  /** Reports its own failure; a rejection still lets the next job start. */
  run: () => Promise<unknown>;
}

export type RequestResult = 'started' | 'queued' | 'dropped';

export interface ReferenceRunner {
  request(job: ReferenceJob): RequestResult;
  state(): ReferenceRunnerState;
  /** Forgets the waiting jobs (leaving the storyboard); the running one ends on its own. */
  clearQueue(): void;
}

export function createReferenceRunner(onChange: (state: ReferenceRunnerState) => void = () => undefined): ReferenceRunner {
  let running: ReferenceJob | null = null;
  let waiting: ReferenceJob[] = [];

  const state = (): ReferenceRunnerState => ({
    running: running?.characterId ?? null,
    queued: [...new Set(waiting.map((j) => j.characterId))],
  });

  function start(job: ReferenceJob) {
    running = job;
    let settled: Promise<unknown>;
    try {
      settled = Promise.resolve(job.run());
    } catch (err) {
      settled = Promise.reject(err);
    }
    settled
      .catch(() => undefined)
      .then(() => {
        running = null;
        const next = waiting.shift();
        if (next) start(next);
        else onChange(state());
      });
    onChange(state());
  }

  return {
    request(job) {
      if (running?.key === job.key || waiting.some((j) => j.key === job.key)) return 'dropped';
      if (running) {
        waiting = [...waiting, job];
        onChange(state());
        return 'queued';
      }
      start(job);
      return 'started';
    },
    state,
    clearQueue() {
      waiting = [];
      onChange(state());
    },
  };
}
