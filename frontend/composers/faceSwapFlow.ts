// The Animate face-swap pipeline's pure parts: readiness, labels, the preview
// body and the frame capture that turns a drawable frame into a PNG data URL.

import { base64Part } from '../retouch/dataUrl';
import type { FaceSwapFields } from '../retouch/retouchStore';
import type { DetectedFace } from '../shell/api/types';

export type { DetectedFace };
export { base64Part };

/** The settings a face swap runs with, as the retouch store keeps them. */
export type FaceSwapTuning = Pick<
  FaceSwapFields,
  | 'faceSwapTargetIndex'
  | 'faceSwapSwapAll'
  | 'faceSwapBackend'
  | 'faceSwapModelKey'
  | 'faceSwapWeight'
  | 'faceSwapEnhancerBlend'
  | 'faceSwapEnhancerEnabled'
>;

export function readyToSwap(
  s: Pick<FaceSwapFields, 'faceSwapVideoPath' | 'faceSwapSourceImage' | 'faceSwapSwapAll' | 'faceSwapTargetIndex'>,
): boolean {
  return Boolean(s.faceSwapVideoPath) && Boolean(s.faceSwapSourceImage) &&
    (s.faceSwapSwapAll || s.faceSwapTargetIndex !== null);
}

export function facesFoundLine(count: number): string {
  return `${count} face${count > 1 ? 's' : ''} found — select target:`;
}

export function faceTitle(face: DetectedFace): string {
  return `Face ${face.index + 1} (${Math.round(face.score * 100)}%)`;
}

export function faceThumbUrl(face: DetectedFace): string {
  return `data:image/jpeg;base64,${face.thumbnail_b64}`;
}

export function weightPercent(weight: number): number {
  return Math.round(weight * 100);
}

export type FaceSwapPreviewBody = {
  target_image: string;
  source_face: string;
  target_face_index: number;
  swap_all: boolean;
  backend: string;
  model_key: string;
  swap_weight: number;
  enhancer_blend: number;
  enhancer_enabled: boolean;
};

export function previewBody(frameDataUrl: string, sourceImage: string, t: FaceSwapTuning): FaceSwapPreviewBody {
  return {
    target_image: base64Part(frameDataUrl),
    source_face: base64Part(sourceImage),
    target_face_index: t.faceSwapTargetIndex ?? 0,
    swap_all: t.faceSwapSwapAll,
    backend: t.faceSwapBackend,
    model_key: t.faceSwapModelKey,
    swap_weight: t.faceSwapWeight,
    enhancer_blend: t.faceSwapEnhancerBlend,
    enhancer_enabled: t.faceSwapEnhancerEnabled,
  };
}

export type CaptureResult =
  | { ok: true; dataUrl: string }
  | { ok: false; reason: 'not-ready' }
  | { ok: false; reason: 'error'; error: unknown };

/** Anything with natural pixel size that a canvas can draw (a video or an image). */
export interface Drawable {
  width: number;
  height: number;
  source: CanvasImageSource;
}

export function videoDrawable(video: HTMLVideoElement): Drawable {
  return { width: video.videoWidth, height: video.videoHeight, source: video };
}

export function imageDrawable(img: HTMLImageElement): Drawable {
  return { width: img.naturalWidth, height: img.naturalHeight, source: img };
}

/**
 * Draws a frame at its natural size and encodes it as PNG. A frame that has no
 * size yet is "not-ready"; a frame that cannot be read back (a cross-origin
 * video taints the canvas) comes back as an error value instead of throwing.
 */
export function captureFrame(d: Drawable, doc: Document = document): CaptureResult {
  if (!d.width || !d.height) return { ok: false, reason: 'not-ready' };
  try {
    const canvas = doc.createElement('canvas');
    canvas.width = d.width;
    canvas.height = d.height;
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('Canvas 2D is not available');
    ctx.drawImage(d.source, 0, 0, d.width, d.height);
    return { ok: true, dataUrl: canvas.toDataURL('image/png') };
  } catch (error) {
    return { ok: false, reason: 'error', error };
  }
}
