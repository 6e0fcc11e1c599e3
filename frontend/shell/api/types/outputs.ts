// Finished files, uploads and media probes.

export type OutputType = 'image' | 'video' | 'audio';

export interface OutputRecord {
  filename: string;
  type: OutputType;
  mode?: string;
  submode?: string;
  model?: string;
  style?: string;
  prompt?: string;
  enhanced_prompt?: string;
  aspect_ratio?: string;
  camera_angle?: string;
  character_ids?: string[];
  lyrics?: string;
  log_file?: string;
}

export interface UploadResult {
  upload_id: string;
  path: string;
  filename: string;
  /** The user's own file name, to show; the stored file keeps `filename`. */
  original_name: string;
}

export interface VideoInfo {
  duration: number;
  [field: string]: unknown;
}
