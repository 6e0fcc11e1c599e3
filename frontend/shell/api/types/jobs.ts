// Queue items, their statuses and progress, and the bodies that queue a job.

import type { QueueItemMode } from './modes';

export type QueueStatus =
  | 'pending'
  | 'image_loading'
  | 'image_generating'
  | 'image_done'
  | 'video_loading'
  | 'video_generating'
  | 'audio_loading'
  | 'audio_generating'
  | 'complete'
  | 'failed'
  | 'cancelled';

export interface QueueProgress {
  step?: number;
  total_steps?: number;
  phase?: string;
  preview_b64?: string;
  frame?: number;
  total?: number;
  elapsed?: number;
  total_time?: number;
}

export interface QueueItem {
  id: string;
  mode: QueueItemMode | string;
  status: QueueStatus;
  progress?: QueueProgress | null;
  error?: string | null;
  prompt?: string;
  video_prompt?: string;
  enhanced_prompt?: string;
  style?: string;
  aspect_ratio?: string;
  camera_movement?: string;
  character_ids?: string[];
  seed?: number | null;
  image_url?: string | null;
  video_url?: string | null;
  audio_url?: string | null;
  orbek_project_id?: string | null;
  orbek_shot_number?: number | null;
}

export interface ImageJob {
  prompt: string;
  style: string;
  aspect_ratio: string;
  seed?: number;
  camera_angle?: string;
  model: string;
  character_ids?: string[];
  enhance: boolean;
  language: string;
}

export interface VideoJob {
  source_image_id: string;
  video_prompt: string;
  camera_movement?: string;
  seed?: number;
  enhance: boolean;
  duration: number;
  fps: number;
  video_mode: string;
  aspect_ratio?: string;
  last_frame_image_id?: string;
  mid_frame_image_id?: string;
  audio_file_id?: string;
}

export interface ReusePayload {
  mode: 'image' | 'video';
  prompt: string;
  style?: string;
  aspect_ratio?: string;
  enhance?: boolean;
  source_filename?: string;
}

/** Body of POST "/velunt/queue". */
export interface VeluntJob {
  video_path: string;
  preset: string;
  output_fps?: number;
  /** Null: the whole video. */
  trim_start?: number | null;
  trim_end?: number | null;
  prompt?: string;
  enable_vision?: boolean;
  seed?: number;
  lock_seed?: boolean;
  parameters?: Record<string, string>;
  control_type?: string;
}

/** Body of POST "/lofte-edit/queue"; the trim comes from the restyle panel only. */
export interface LofteEditJob {
  video_path: string;
  prompt: string;
  ref_image_path?: string;
  seed?: number;
  trim_start?: number | null;
  trim_end?: number | null;
}
