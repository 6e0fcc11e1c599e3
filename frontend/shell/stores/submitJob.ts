// The one rule for queueing a job: post the body, and let the answer enter the queue store
// where the server answers with the new item. The other jobs reach the store through the
// event stream, so adding their answer would only race it.
import * as client from '../api/client';
import type {
  FaceSwapVideoRequest,
  FoleyJob,
  ImageJob,
  LofteEditJob,
  MusicJob,
  QueueItem,
  VeluntJob,
  VideoEnhanceJob,
  VideoInterpJob,
  VideoJob,
  VideoUpscaleJob,
  VoiceJob,
} from '../api/types';
import { useQueueStore } from './queueStore';

/** The body each job endpoint takes. */
export interface JobBodies {
  '/queue/image': ImageJob;
  '/queue/video': VideoJob;
  '/velunt/queue': VeluntJob;
  '/lofte-edit/queue': LofteEditJob;
  '/harnoval/music/generate': MusicJob;
  '/harnoval/foley/generate': FoleyJob;
  '/harnoval/voice/generate': VoiceJob;
  '/queue/video-enhance': VideoEnhanceJob;
  '/queue/video-upscale': VideoUpscaleJob;
  '/queue/video-interp': VideoInterpJob;
  '/brisquel/face-swap/video': FaceSwapVideoRequest;
}

export type JobEndpoint = keyof JobBodies;

type JobClient = typeof client;

interface JobRoute<E extends JobEndpoint> {
  send: (api: JobClient, body: JobBodies[E]) => Promise<unknown>;
  /** The server answers with the new QueueItem, and the page lists it at once. */
  answerEntersQueue: boolean;
}

const JOB_ROUTES: { [E in JobEndpoint]: JobRoute<E> } = {
  '/queue/image': { send: (api, body) => api.queueImage(body), answerEntersQueue: true },
  '/queue/video': { send: (api, body) => api.queueVideo(body), answerEntersQueue: true },
  '/velunt/queue': { send: (api, body) => api.queueVelunt(body), answerEntersQueue: false },
  '/lofte-edit/queue': { send: (api, body) => api.queueLofteEdit(body), answerEntersQueue: false },
  '/harnoval/music/generate': { send: (api, body) => api.generateMusic(body), answerEntersQueue: true },
  '/harnoval/foley/generate': { send: (api, body) => api.generateFoley(body), answerEntersQueue: true },
  '/harnoval/voice/generate': { send: (api, body) => api.generateVoice(body), answerEntersQueue: true },
  '/queue/video-enhance': { send: (api, body) => api.queueVideoEnhance(body), answerEntersQueue: false },
  '/queue/video-upscale': { send: (api, body) => api.queueVideoUpscale(body), answerEntersQueue: false },
  '/queue/video-interp': { send: (api, body) => api.queueVideoInterp(body), answerEntersQueue: false },
  '/brisquel/face-swap/video': { send: (api, body) => api.postFaceSwapVideo(body), answerEntersQueue: false },
};

/** What a submit resolves with: the new item where the answer enters the queue, else the answer as it came. */
export type JobAnswer<E extends JobEndpoint> = E extends '/queue/image' | '/queue/video' | `/harnoval/${string}` ? QueueItem : unknown;

export interface SubmitJobDeps {
  api?: JobClient;
  addItem?: (answer: unknown) => void;
}

/** Framework-free form, for tests and callers with their own client or store. */
export function createSubmitJob({ api = client, addItem = (answer) => useQueueStore.getState().addItem(answer) }: SubmitJobDeps = {}) {
  return async function submit<E extends JobEndpoint>(endpoint: E, body: JobBodies[E]): Promise<JobAnswer<E>> {
    const route = JOB_ROUTES[endpoint];
    // A rejected request adds nothing; the caller words the error.
    const answer = await route.send(api, body);
    if (route.answerEntersQueue) addItem(answer);
    return answer as JobAnswer<E>;
  };
}

export const submitJob = createSubmitJob();
