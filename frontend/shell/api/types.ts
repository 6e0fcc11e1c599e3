// Records the server and the page exchange. Field names follow the server's JSON.

export type StudioMode =
  | 'image'
  | 'video'
  | 'velunt'
  | 'brisquel'
  | 'harnoval'
  | 'quimbel'
  | 'orbek'
  | 'styles'
  | 'characters'
  | 'gallery'
  | 'fiskarel';

export type ModeCategory = 'make' | 'refine' | 'produce';

/** Modes a queue item may carry besides the studio modes. */
export type QueueItemMode = StudioMode | 'quimbel_upscale' | 'quimbel_interp' | 'lofte_edit';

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

export interface StyleEntry {
  key: string;
  name: string;
  category: string;
  prompt_sample?: string;
  trigger_words?: string[] | string;
  strength?: number;
  thumbnail_url?: string;
}

export interface StyleCatalogue {
  styles: StyleEntry[];
  categories: string[];
}

export interface AspectRatio {
  key: string;
  width: number;
  height: number;
}

export interface ImageModel {
  key: string;
  name: string;
}

export interface CharacterReference {
  type: string;
  url: string;
  shot_number?: number | null;
}

export interface ConsoleLine {
  level: string;
  message: string;
}

export type ServerEvent =
  | { type: 'app_status'; data: { ready: boolean } }
  | { type: 'log_line'; data: ConsoleLine }
  | { type: 'character_ref_added'; data: { character_id: string; ref: CharacterReference } }
  | { type: 'output_ready'; data?: unknown }
  | { type: 'model_download_complete'; data: { name: string } }
  | { type: 'model_download_failed'; data: { name: string } }
  | { type: 'item_updated'; data: QueueItem };

export interface ReusePayload {
  mode: 'image' | 'video';
  prompt: string;
  style?: string;
  aspect_ratio?: string;
  enhance?: boolean;
  source_filename?: string;
}

// Answer records of the core client.

export interface UploadResult {
  upload_id: string;
  path: string;
  filename: string;
}

export interface GpuStatus {
  temp_c: number | null;
  vram_used_gb: number | null;
  vram_total_gb: number | null;
}

export interface DependencyCheck {
  name: string;
  version: string;
  status: 'ok' | 'warn' | 'error';
  detail: string;
}

export interface VramFlushResult {
  before_gb: number;
  after_gb: number;
}

export interface ServerSettings {
  output_dir: string;
}

export interface VideoInfo {
  duration: number;
  [field: string]: unknown;
}

export type ModelTier = 'starter' | 'feature' | 'style';

export interface ModelEntry {
  key: string;
  display_name: string;
  tier: ModelTier;
  installed: boolean;
  size_mb: number;
}

export interface ModelTierSummary {
  installed: number;
  total: number;
  installed_mb: number;
  total_mb: number;
}

export interface ModelStatus {
  models: ModelEntry[];
  tiers: Partial<Record<ModelTier, ModelTierSummary>>;
  downloading?: string[];
}

export interface CatalogueSampleImage {
  url: string;
  prompt?: string;
}

export interface CatalogueStyle {
  id: number | string;
  name: string;
  creator?: string;
  downloads?: number;
  rating?: number;
  size_mb?: number;
  base_model?: string;
  thumbnail_url?: string;
  nsfw?: boolean;
  installed?: boolean;
  trigger_words?: string[];
  download_url: string;
  civitai_url?: string;
  sample_images?: CatalogueSampleImage[];
  description?: string;
  tags?: string[];
}

export interface CatalogueSearchPage {
  results: CatalogueStyle[];
  totalCount?: number;
  hasMore?: boolean;
  nextCursor?: string;
  error?: string;
}

export interface InstalledStyle {
  key: string;
  name: string;
  civitai_id?: number | string;
  strength: number;
  thumbnail_url?: string;
  size_mb?: number;
  base_model?: string;
  trigger_words?: string[];
  description?: string;
  prompt_sample?: string;
  civitai_url?: string;
}

export interface CatalogueDownload {
  download_url: string;
  name: string;
  trigger_words?: string[];
  strength?: number;
  civitai_id?: number | string;
  civitai_url?: string;
  base_model?: string;
  thumbnail_url?: string;
  sample_images?: CatalogueSampleImage[];
  description?: string;
}

export interface VeluntPresetParameter {
  name: string;
  type: string;
  label: string;
  default: unknown;
}

export interface VeluntPreset {
  key: string;
  name: string;
  category: string;
  parameters?: VeluntPresetParameter[];
  prompt_sample?: string;
}

export interface RestyleStyle {
  key: string;
  display_name: string;
  category: string;
  thumbnail_url: string;
}

export interface DetectedFace {
  index: number;
  score: number;
  thumbnail_b64: string;
}

export interface SoundModelStatus {
  ace_step_sft: boolean;
  ace_step_base: boolean;
  ace_step_lm: boolean;
  hunyuan_foley: boolean;
  qwen_tts: boolean;
}

export interface VoiceSpeaker {
  id: string;
  name: string;
  tag?: string;
}

export interface VoicePreset {
  id: string;
  name: string;
  language: string;
  country: string;
  gender: string;
  reference_audio_path: string;
}

export interface SavedVoice {
  id: string;
  name: string;
  type: 'clone' | 'design';
  voice_description?: string;
  reference_audio_path?: string;
  reference_transcript?: string;
}

export interface VoiceCatalogue {
  speakers: VoiceSpeaker[];
  languages: string[];
  saved_voices?: SavedVoice[];
  voice_presets?: VoicePreset[];
}

export interface MusicGenre {
  key: string;
  name: string;
}

export interface MusicLanguage {
  code: string;
  name: string;
}

/** Answer of the retouch operations that return a picture. */
export interface RetouchResult {
  result_b64: string;
  filename?: string;
}

// Request bodies built by the composers and panels; sent unchanged.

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

/** Bodies whose fields the calling Part owns; the client sends them as given. */
export type JsonBody = Record<string, unknown>;
