// Bodies of the video enhance, upscale and frame-interpolation jobs.

export interface VideoEnhanceJob {
  source_video_id: string;
  strength: number;
}

export interface VideoUpscaleJob {
  source_video_id: string;
  preset: string;
  target_height: number;
}

/** Either field may be left out. */
export interface VideoInterpJob {
  source_video_id: string;
  target_fps?: number;
  slow_motion?: number;
}
