// Animate pipelines: model choice, input checks and the job bodies they send.
import type { VideoJob } from '../../shell/api/types';
import { parseSeed, videoDurations, VIDEO_FPS } from '../composerOptions';
import type { StoredVideo } from '../../widgets';

export type AnimatePipeline = 'i2v' | 't2v' | 'a2v' | 'v2v' | 'face';
export type VideoModelChoice = string; // "fast" | "quality", or a stored value kept as is

export function modelChoice(videoMode: string): VideoModelChoice {
  if (videoMode === 'best' || videoMode === 'quality') return 'quality';
  if (videoMode === 'turbo') return 'fast';
  return videoMode;
}

export function videoModeToSend(pipeline: AnimatePipeline, choice: VideoModelChoice): string {
  if (pipeline === 'a2v') return 'fast';
  return choice === 'quality' ? 'best' : choice;
}

/** The duration entry nearest to the audio's rounded length (at most 40), the shorter on a tie. */
export function nearestDuration(seconds: number): number | null {
  if (!Number.isFinite(seconds) || seconds <= 0) return null;
  const target = Math.min(Math.round(seconds), 40);
  let best = videoDurations[0];
  for (const d of videoDurations) {
    if (Math.abs(d - target) < Math.abs(best - target)) best = d;
  }
  return best;
}

/** An image frame: uploaded (its upload id) or picked from the gallery (its file name). */
export interface ImageFrame {
  uploadId?: string;
  filename?: string;
  previewUrl: string;
}

export function frameId(frame: ImageFrame | null): string | undefined {
  if (!frame) return undefined;
  return frame.uploadId || frame.filename || undefined;
}

export interface AudioChoice {
  name: string;
  uploadId: string;
  fromGallery: boolean;
  previewUrl: string;
  duration?: number;
}

export interface ReferenceImage {
  path: string;
  previewUrl: string;
}

export interface AnimateChoices {
  pipeline: AnimatePipeline;
  prompt: string;
  firstFrame: ImageFrame | null;
  lastFrame: ImageFrame | null;
  audio: AudioChoice | null;
  sourceVideo: StoredVideo | null;
  cameraMovement: string;
  seedText: string;
  enhance: boolean;
  duration: number;
  aspectRatio: string;
  modelChoice: VideoModelChoice;
}

export function inputsComplete(c: Pick<AnimateChoices, 'pipeline' | 'prompt' | 'firstFrame' | 'audio' | 'sourceVideo'>): boolean {
  switch (c.pipeline) {
    case 't2v':
      return c.prompt.trim() !== '';
    case 'a2v':
      return c.audio !== null;
    case 'v2v':
      return c.sourceVideo !== null && c.prompt.trim() !== '';
    case 'i2v':
      return c.firstFrame !== null;
    default:
      return false;
  }
}

/** Whether the ratio slider shows (and the ratio is sent). */
export function usesAspectRatio(pipeline: AnimatePipeline, firstFrame: ImageFrame | null): boolean {
  return pipeline === 't2v' || (pipeline === 'a2v' && firstFrame === null);
}

export function buildVideoJob(c: AnimateChoices): VideoJob {
  const p = c.pipeline;
  return {
    source_image_id: p === 't2v' ? '' : (frameId(c.firstFrame) ?? ''),
    video_prompt: c.prompt,
    camera_movement: c.cameraMovement === '' ? undefined : c.cameraMovement,
    seed: parseSeed(c.seedText),
    enhance: c.enhance,
    duration: c.duration,
    fps: VIDEO_FPS,
    video_mode: videoModeToSend(p, c.modelChoice),
    aspect_ratio: usesAspectRatio(p, c.firstFrame) ? c.aspectRatio : undefined,
    last_frame_image_id: p === 'i2v' ? frameId(c.lastFrame) : undefined,
    audio_file_id: p === 'a2v' && c.audio ? c.audio.uploadId || c.audio.name : undefined,
  };
}

export type EditJobBody = {
  video_path: string;
  prompt: string;
  ref_image_path?: string;
  seed?: number;
};

export function buildEditJob(video: StoredVideo, prompt: string, reference: ReferenceImage | null, seedText: string): EditJobBody {
  return {
    video_path: video.path,
    prompt: prompt.trim(),
    ref_image_path: reference ? reference.path : undefined,
    seed: parseSeed(seedText),
  };
}
