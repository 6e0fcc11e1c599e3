// The composers' form of the job-submission rule: the prompt settings join the image job.
import { useMemo } from 'react';
import type { ImageJob, LofteEditJob, QueueItem, VeluntJob, VideoJob } from '../shell/api/types';
import { useSettingsStore } from '../shell/stores';
import { submitJob as defaultSubmit } from '../shell/stores/submitJob';

export type ImageRequest = Omit<ImageJob, 'enhance' | 'language'> & Partial<Pick<ImageJob, 'enhance' | 'language'>>;

export interface QueueActions {
  submitImage(request: ImageRequest): Promise<QueueItem>;
  submitVideo(request: VideoJob): Promise<QueueItem>;
  submitVelunt(request: VeluntJob): Promise<unknown>;
  submitLofteEdit(request: LofteEditJob): Promise<unknown>;
}

type SubmitJob = typeof defaultSubmit;

/** Framework-free form of the hook, for callers outside components and for tests. */
export function createQueueActions(
  settings: { enhancePrompt: boolean; language: string },
  submitJob: SubmitJob = defaultSubmit,
): QueueActions {
  return {
    // The settings win over fields of the same name in the request.
    submitImage: (request) => submitJob('/queue/image', { ...request, enhance: settings.enhancePrompt, language: settings.language }),
    submitVideo: (request) => submitJob('/queue/video', request),
    submitVelunt: (request) => submitJob('/velunt/queue', request),
    submitLofteEdit: (request) => submitJob('/lofte-edit/queue', request),
  };
}

export function useQueueActions(submitJob: SubmitJob = defaultSubmit): QueueActions {
  const enhancePrompt = useSettingsStore((s) => s.enhancePrompt);
  const language = useSettingsStore((s) => s.language);
  return useMemo(() => createQueueActions({ enhancePrompt, language }, submitJob), [enhancePrompt, language, submitJob]);
}
