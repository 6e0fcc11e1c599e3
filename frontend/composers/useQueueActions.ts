// The one place where a composer turns a finished request into a queued job.
import { useMemo } from 'react';
import * as client from '../shell/api/client';
import type { ImageJob, LofteEditJob, QueueItem, VeluntJob, VideoJob } from '../shell/api/types';
import { useQueueStore, useSettingsStore } from '../shell/stores';

export type ImageRequest = Omit<ImageJob, 'enhance' | 'language'> & Partial<Pick<ImageJob, 'enhance' | 'language'>>;

export interface QueueActions {
  submitImage(request: ImageRequest): Promise<QueueItem>;
  submitVideo(request: VideoJob): Promise<QueueItem>;
  submitVelunt(request: VeluntJob): Promise<unknown>;
  submitLofteEdit(request: LofteEditJob): Promise<unknown>;
}

export type QueueActionsClient = Pick<typeof client, 'queueImage' | 'queueVideo' | 'queueVelunt' | 'queueLofteEdit'>;

/** Framework-free form of the hook, for callers outside components and for tests. */
export function createQueueActions(
  settings: { enhancePrompt: boolean; language: string },
  addItem: (item: QueueItem) => void,
  api: QueueActionsClient = client,
): QueueActions {
  return {
    async submitImage(request) {
      // The settings win over fields of the same name in the request.
      const item = await api.queueImage({ ...request, enhance: settings.enhancePrompt, language: settings.language });
      addItem(item);
      return item;
    },
    async submitVideo(request) {
      const item = await api.queueVideo(request);
      addItem(item);
      return item;
    },
    // These two jobs reach the queue store through the event stream.
    submitVelunt: (request) => api.queueVelunt(request),
    submitLofteEdit: (request) => api.queueLofteEdit(request),
  };
}

export function useQueueActions(api: QueueActionsClient = client): QueueActions {
  const enhancePrompt = useSettingsStore((s) => s.enhancePrompt);
  const language = useSettingsStore((s) => s.language);
  const addItem = useQueueStore((s) => s.addItem);
  return useMemo(
    () => createQueueActions({ enhancePrompt, language }, addItem, api),
    [enhancePrompt, language, addItem, api],
  );
}
