// Retouch operations: answers and request bodies. Pictures travel as base64 without a data-URL prefix.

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

export interface RetouchResult {
  result_b64: string;
  filename?: string;
}

/** Fields every generative retouch request carries. */
interface GenerativeRequest {
  image_b64: string;
  seed: number;
  model: string;
}

export interface RetouchEditRequest extends GenerativeRequest {
  mask_b64: string | null;
  instruction: string;
}

export interface RetouchRestyleRequest extends GenerativeRequest {
  style_key: string;
  strength: number;
}

export interface RetouchSaveRequest {
  image_b64: string;
  source_filename?: string;
  instruction: string;
}

/** The picture is sent either as base64 or by the name of a stored output. */
type PictureSource = { image_b64: string; source_filename?: never } | { source_filename: string; image_b64?: never };

export type RetouchUpscaleRequest = PictureSource & { target: string | number };
export type RetouchEnhanceRequest = PictureSource & { strength: number; seed?: number };

export interface RetouchReframeRequest extends GenerativeRequest {
  target_ar: string;
  offset_x: number;
  offset_y: number;
  prompt: string;
}

export interface RetouchZoomOutRequest extends GenerativeRequest {
  direction: string;
  prompt: string;
}

export interface RetouchZoomScaleRequest extends GenerativeRequest {
  factor: number;
  prompt: string;
}

export interface RetouchMultiRefRequest extends Omit<GenerativeRequest, 'image_b64'> {
  image_b64: string | null;
  reference_b64s: string[];
  instruction: string;
  strength: number;
}

export interface SmartSelectRequest {
  image_b64: string;
  points: [number, number][];
  point_labels: (0 | 1)[];
}

/** Face-swap settings shared by the picture and the video request. */
export interface FaceSwapSettings {
  source_face: string;
  target_face_index: number;
  swap_all: boolean;
  backend: string;
  model_key: string;
  swap_weight: number;
  enhancer_blend: number;
  enhancer_enabled: boolean;
}

export interface FaceSwapRequest extends FaceSwapSettings {
  target_image: string;
}

export interface FaceSwapVideoRequest extends FaceSwapSettings {
  video_path: string;
}

/** One .cube table the server lists; `key` names its file. */
export interface LutEntry {
  key: string;
  label: string;
}
