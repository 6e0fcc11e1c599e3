// Records of storyboard projects as the server's storyboard API carries them, and the
// page-side records built on them. Field names follow the server's JSON.

export type StoryboardStage =
  | 'project-list'
  | 'concept'
  | 'duration'
  | 'characters'
  | 'synopses'
  | 'style'
  | 'breakdown'
  | 'storyboard'
  | 'motion-prompts'
  | 'video-generation'
  | 'final-review';

export type ProjectMode = 'ai' | 'manual';
export type ImageModelKey = 'z-image' | 'klein-9b';
export type FrameMode = 'first' | 'last' | 'both' | 'none';
export type VideoMode = 'fast' | 'quality' | 'best';

/** A name a synopsis gives, as an object or as a plain string. */
export type SynopsisCharacter = { name: string; visual_description?: string } | string;

/** One story proposal. Fields may hold any JSON; unknown fields travel back unchanged. */
export interface Synopsis {
  id: unknown;
  summary?: unknown;
  tone_style?: unknown;
  key_moments?: unknown;
  visual_approach?: unknown;
  characters?: SynopsisCharacter[];
  [field: string]: unknown;
}

export interface StyleRecommendation {
  recommended_lora: string;
  recommended_name: string;
  reasoning: string;
  confidence: number;
  alternative_1?: string;
  alternative_1_name?: string;
  alternative_2?: string;
  alternative_2_name?: string;
}

export interface StoryboardShot {
  shot_number: number;
  image_prompt: string;
  motion_prompt?: string | null;
  recommended_duration: number;
  shot_type?: string;
  camera_angle?: string;
  characters?: Array<string | { name: string }>;
  image_url?: string | null;
  video_url?: string | null;
  frame_mode?: FrameMode | null;
  custom_last_frame_path?: string | null;
  video_mode?: VideoMode | null;
}

export interface StoryboardProject {
  id: string;
  name: string;
  concept: string;
  mode: ProjectMode;
  medium?: string | null;
  image_model?: ImageModelKey | null;
  duration_seconds?: number | null;
  skip_characters?: boolean | null;
  stage?: string | null;
  status?: string;
  updated_at?: string;
  synopses?: Synopsis[] | null;
  selected_synopsis?: Synopsis | null;
  style_recommendation?: StyleRecommendation | null;
  selected_style?: string | null;
  shots?: StoryboardShot[] | null;
}

/** The project fields a PUT of the project may carry. */
export type ProjectFields = Partial<{
  concept: string;
  medium: string;
  image_model: ImageModelKey;
  duration_seconds: number | null;
  skip_characters: boolean;
  stage: StoryboardStage;
  synopses: Synopsis[];
  selected_synopsis: Synopsis | null;
  selected_style: string;
}>;

export interface DurationOption {
  seconds: number;
  label: string;
}

export interface ImageTake {
  take_id: string;
  image_url: string;
}

export interface VideoTake {
  take_id: string;
  video_url: string;
}

export interface ShotProgress {
  shotNumber: number;
  step: number;
  totalSteps: number;
}

export interface VideoShotProgress extends ShotProgress {
  phase: string;
}
