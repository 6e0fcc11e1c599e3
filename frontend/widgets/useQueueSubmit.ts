import { useCallback, useRef, useState } from 'react';
import { friendlyError, showToast } from '../shell/feedback';

export interface QueueSubmit {
  /** True from a submit's start until its request has been answered; drives the button. */
  submitting: boolean;
  /** True while a submit runs, already before React has re-rendered. */
  busy(): boolean;
  /** Runs one queueing request at a time; a failure becomes a toast worded for `context`. */
  run(send: () => Promise<void>): Promise<void>;
}

export function useQueueSubmit(context = 'Queue'): QueueSubmit {
  const [submitting, setSubmitting] = useState(false);
  // Guards against a second submit before React has re-rendered (one job per press).
  const running = useRef(false);
  const busy = useCallback(() => running.current, []);
  const run = useCallback(
    async (send: () => Promise<void>) => {
      if (running.current) return;
      running.current = true;
      setSubmitting(true);
      try {
        await send();
      } catch (err) {
        showToast(friendlyError(err, context), 'error');
      } finally {
        running.current = false;
        setSubmitting(false);
      }
    },
    [context],
  );
  return { submitting, busy, run };
}
