// The video face swap's pure parts: readiness, labels and the preview body.
import type { DetectedFace } from '../../shell/api/types';
import { base64DataUrl, base64Part } from '../../shell/media';
import { faceSwapRequest, type FaceSwapTuning } from '../store/faceSwapSlice';
import type { FaceSwapFields } from '../store/state';

export type { DetectedFace };

export function readyToSwap(
  s: Pick<FaceSwapFields, 'faceSwapVideoPath' | 'faceSwapSourceImage' | 'faceSwapSwapAll' | 'faceSwapTargetIndex'>,
): boolean {
  return Boolean(s.faceSwapVideoPath) && Boolean(s.faceSwapSourceImage) && (s.faceSwapSwapAll || s.faceSwapTargetIndex !== null);
}

export function facesFoundLine(count: number): string {
  return `${count} face${count > 1 ? 's' : ''} found — select target:`;
}

export function faceTitle(face: DetectedFace): string {
  return `Face ${face.index + 1} (${Math.round(face.score * 100)}%)`;
}

export function faceThumbUrl(face: DetectedFace): string {
  return base64DataUrl('image/jpeg', face.thumbnail_b64);
}

export function weightPercent(weight: number): number {
  return Math.round(weight * 100);
}

export type FaceSwapPreviewBody = ReturnType<typeof faceSwapRequest> & { target_image: string };

export function previewBody(frameDataUrl: string, sourceImage: string, t: FaceSwapTuning): FaceSwapPreviewBody {
  return { target_image: base64Part(frameDataUrl), ...faceSwapRequest(sourceImage, t) };
}
