// The video chain: which of enhance, upscale and frame interpolation run, in that order,
// each on the previous one's output, and what each step sends and says.
import type { VideoEnhanceJob, VideoInterpJob, VideoUpscaleJob } from '../../../shell/api/types';

export type EnhanceMode = 'creative' | 'fidelity';
export type CreativeStrength = 'subtle' | 'strong';
export type FidelityQuality = 'precise' | 'strong';
export type Resolution = 'none' | 'HD' | '2K' | '4K';
export type FrameRate = 'original' | '30' | '60' | '90' | '120' | '240';
export type SlowMotion = 'none' | '2x' | '4x' | '6x' | '8x' | '10x';

export interface VideoSettings {
  mode: EnhanceMode;
  creativeStrength: CreativeStrength;
  fidelityQuality: FidelityQuality;
  resolution: Resolution;
  frameRate: FrameRate;
  slowMotion: SlowMotion;
}

export const DEFAULT_VIDEO_SETTINGS: VideoSettings = {
  mode: 'creative',
  creativeStrength: 'subtle',
  fidelityQuality: 'precise',
  resolution: 'none',
  frameRate: 'original',
  slowMotion: 'none',
};

export const upscaleHeights: Readonly<Record<Exclude<Resolution, 'none'>, number>> = { HD: 1080, '2K': 1440, '4K': 2160 };

export type ChainStep =
  | { endpoint: '/queue/video-enhance'; body: Omit<VideoEnhanceJob, 'source_video_id'>; queued: string; failed: string }
  | { endpoint: '/queue/video-upscale'; body: Omit<VideoUpscaleJob, 'source_video_id'>; queued: string; failed: string }
  | { endpoint: '/queue/video-interp'; body: Omit<VideoInterpJob, 'source_video_id'>; queued: string; failed: string };

/** The one to three steps the settings ask for. */
export function planChain(s: VideoSettings): ChainStep[] {
  const steps: ChainStep[] = [];
  const fps = s.frameRate === 'original' ? 0 : Number(s.frameRate);
  const slow = s.slowMotion === 'none' ? 0 : Number.parseInt(s.slowMotion, 10);
  const upscale = s.resolution !== 'none';
  if (s.mode === 'creative')
    steps.push({
      endpoint: '/queue/video-enhance',
      body: { strength: s.creativeStrength === 'strong' ? 9 : 5 },
      queued: 'Creative upscale queued',
      failed: 'Creative upscale failed',
    });
  if (s.mode === 'fidelity' || upscale)
    steps.push({
      endpoint: '/queue/video-upscale',
      body: {
        preset: s.mode === 'fidelity' ? s.fidelityQuality : 'precise',
        target_height: s.resolution === 'none' ? 0 : upscaleHeights[s.resolution],
      },
      queued: 'Fidelity upscale queued',
      failed: 'Fidelity upscale failed',
    });
  if (fps || slow) {
    const body: Omit<VideoInterpJob, 'source_video_id'> = {};
    if (fps) body.target_fps = fps;
    if (slow) body.slow_motion = slow;
    steps.push({
      endpoint: '/queue/video-interp',
      body,
      queued: `Interpolation queued (${slow ? `${slow}x slow motion` : `${fps} fps`})`,
      failed: 'Interpolation failed',
    });
  }
  return steps;
}

export interface ChainPorts {
  submit(step: ChainStep, sourceVideoId: string): Promise<{ id: string }>;
  /** The file name the job's video ends as, or null when it ended without one. */
  wait(jobId: string): Promise<string | null>;
  toast(message: string, kind: 'success' | 'error'): void;
  /** Each job as it is queued. */
  queued?(jobId: string, index: number, total: number): void;
}

/**
 * Runs the steps one after another, waiting only between jobs, never after the last.
 * Resolves with the last job's id, or null when a step ended without a result. A refused
 * request rejects.
 */
export async function runVideoEnhanceChain(steps: readonly ChainStep[], sourceId: string, ports: ChainPorts): Promise<string | null> {
  let current = sourceId;
  let last: string | null = null;
  for (const [i, step] of steps.entries()) {
    const { id } = await ports.submit(step, current);
    last = id;
    ports.queued?.(id, i, steps.length);
    ports.toast(step.queued, 'success');
    if (i === steps.length - 1) break;
    const result = await ports.wait(id);
    if (!result) {
      ports.toast(step.failed, 'error');
      return null;
    }
    current = result;
  }
  return last;
}
