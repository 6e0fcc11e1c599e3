// The video chain of the Enhance panel, kept outside the panel: its jobs go on when the panel
// is left, and a second chain cannot start beside it. Its comparison belongs to the panel's
// source, so it arrives only while the video side shows and goes when that side does.
import { create } from 'zustand';
import { outputUrl } from '../../shell/api/client';
import { friendlyError, showToast } from '../../shell/feedback';
import { submitJob, useQueueStore, useUiStore, type QuimbelCompare } from '../../shell/stores';
import { registerStoreReset } from '../../shell/stores/storeReset';
import { planChain, runVideoEnhanceChain, type ChainStep, type VideoSettings } from './model/chain';
import { waitForQueueItem, type QueueItems } from './waitForQueueItem';

export interface ChainState {
  running: boolean;
  /** The step being queued or waited for, 1-based, and how many there are. */
  step: { index: number; total: number } | null;
  /** The chain's last job, until its result has become the comparison. */
  lastJobId: string | null;
  sourceUrl: string | null;
  /** Queues the chain for this source; does nothing while one runs. */
  start(settings: VideoSettings, sourceVideoId: string): Promise<void>;
  /** A new source came in: a result still to come belongs to the old one. */
  forgetComparison(): void;
  /** The video side went: its comparison, shown or still to come, goes with it. */
  leave(): void;
}

export interface ChainStoreDeps {
  queue: QueueItems;
  submit(step: ChainStep, sourceVideoId: string): Promise<{ id: string }>;
  setCompare(pair: QuimbelCompare | null): void;
  /** Clears the comparison if it is still this one. */
  clearCompare(pair: QuimbelCompare): void;
  toast(message: string, kind: 'success' | 'error'): void;
}

export function createEnhanceChainStore(deps: ChainStoreDeps) {
  return create<ChainState>()((set, get) => {
    let shown: QuimbelCompare | null = null;
    const showResultOf = async (jobId: string, sourceUrl: string) => {
      const result = await waitForQueueItem(deps.queue, jobId);
      if (get().lastJobId !== jobId) return;
      set({ lastJobId: null });
      if (!result) return;
      shown = { sourceUrl, resultUrl: outputUrl(result) };
      deps.setCompare(shown);
    };
    return {
      running: false,
      step: null,
      lastJobId: null,
      sourceUrl: null,
      async start(settings, sourceVideoId) {
        if (get().running) return;
        const steps = planChain(settings);
        const sourceUrl = outputUrl(sourceVideoId);
        set({ running: true, step: null, lastJobId: null, sourceUrl });
        try {
          const last = await runVideoEnhanceChain(steps, sourceVideoId, {
            submit: deps.submit,
            wait: (id) => waitForQueueItem(deps.queue, id),
            toast: deps.toast,
            queued: (_id, index, total) => set({ step: { index: index + 1, total } }),
          });
          if (last) {
            set({ lastJobId: last });
            void showResultOf(last, sourceUrl);
          }
        } catch (err) {
          deps.toast(friendlyError(err, 'Queue'), 'error');
        } finally {
          set({ running: false, step: null });
        }
      },
      forgetComparison: () => set({ lastJobId: null }),
      leave() {
        set({ lastJobId: null });
        if (shown) deps.clearCompare(shown);
        shown = null;
      },
    };
  });
}

function sendStep(step: ChainStep, source_video_id: string): Promise<unknown> {
  switch (step.endpoint) {
    case '/queue/video-enhance':
      return submitJob(step.endpoint, { ...step.body, source_video_id });
    case '/queue/video-upscale':
      return submitJob(step.endpoint, { ...step.body, source_video_id });
    case '/queue/video-interp':
      return submitJob(step.endpoint, { ...step.body, source_video_id });
  }
}

async function submitStep(step: ChainStep, sourceVideoId: string): Promise<{ id: string }> {
  const answer = (await sendStep(step, sourceVideoId)) as { id?: unknown } | null;
  if (typeof answer?.id !== 'string') throw new Error('The server answered without a job id');
  return { id: answer.id };
}

export const useEnhanceChain = registerStoreReset(
  createEnhanceChainStore({
    queue: useQueueStore,
    submit: submitStep,
    setCompare: (pair) => useUiStore.getState().setQuimbelCompare(pair),
    clearCompare: (pair) => {
      const ui = useUiStore.getState();
      if (ui.quimbelCompare === pair) ui.setQuimbelCompare(null);
    },
    toast: showToast,
  }),
);
