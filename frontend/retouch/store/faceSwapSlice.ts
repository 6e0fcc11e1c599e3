// The face-swap slice of the retouch store, shared by the retouch editor's
// face-swap tool and Animate's video face swap.
import type { StateCreator } from 'zustand';
import type * as client from '../../shell/api/client';
import { friendlyError } from '../../shell/feedback';
import { base64Part } from '../../shell/media';
import type { FaceSwapFields, FaceSwapSlice, RetouchState } from './state';
import type { Picture } from '../model';

/** Faces found on the retouch image carry this origin; faces of a video frame carry the video's. */
export const RETOUCH_IMAGE_ORIGIN = 'image';

export function videoFacesOrigin(videoPath: string): string {
  return `video:${videoPath}`;
}

export const FACE_SWAP_DEFAULTS: FaceSwapFields = {
  faceSwapDetectedFaces: [],
  faceSwapFacesOrigin: null,
  faceSwapTargetIndex: null,
  faceSwapSourceImage: null,
  faceSwapSwapAll: false,
  faceSwapBackend: 'facefusion',
  faceSwapModelKey: 'accuracy',
  faceSwapWeight: 0.9,
  faceSwapEnhancerBlend: 95,
  faceSwapEnhancerEnabled: true,
  detectingFaces: false,
  swappingFace: false,
  faceSwapError: null,
  faceSwapVideoPath: null,
  faceSwapVideoFilename: null,
  swappingVideo: false,
};

/** The settings a face swap runs with, as the store keeps them. */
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

/** The request fields every face swap sends, the still preview and the whole video alike. */
export function faceSwapRequest(sourceImage: string, t: FaceSwapTuning) {
  return {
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

/** The target face for the video, counted only when it was picked on that video's frame. */
export function videoTargetIndex(
  s: Pick<FaceSwapFields, 'faceSwapVideoPath' | 'faceSwapFacesOrigin' | 'faceSwapTargetIndex'>,
): number | null {
  if (!s.faceSwapVideoPath || s.faceSwapFacesOrigin !== videoFacesOrigin(s.faceSwapVideoPath)) return null;
  return s.faceSwapTargetIndex;
}

export type FaceSwapClient = Pick<typeof client, 'postDetectFaces' | 'postFaceSwapVideo'>;

/** `png` encodes the retouch picture when its faces are looked for. */
export function createFaceSwapSlice(
  api: FaceSwapClient,
  png: (picture: Picture) => Promise<string>,
): StateCreator<RetouchState, [], [], FaceSwapSlice> {
  return (set, get) => ({
    ...FACE_SWAP_DEFAULTS,

    setFaceSwapTargetIndex: (index) => set({ faceSwapTargetIndex: index }),
    setFaceSwapSourceImage: (image) => set({ faceSwapSourceImage: image }),
    setFaceSwapSwapAll: (on) => set({ faceSwapSwapAll: on }),
    setFaceSwapModelKey: (key) => set({ faceSwapModelKey: key }),
    setFaceSwapWeight: (weight) => set({ faceSwapWeight: weight }),
    setFaceSwapEnhancerBlend: (blend) => set({ faceSwapEnhancerBlend: blend }),
    setFaceSwapEnhancerEnabled: (on) => set({ faceSwapEnhancerEnabled: on }),
    setFaceSwapVideoPath(path) {
      const s = get();
      if (path === s.faceSwapVideoPath) return;
      // Faces found on the previous video's frame do not belong to the new one.
      const stale = s.faceSwapFacesOrigin?.startsWith('video:') ?? false;
      set({
        faceSwapVideoPath: path,
        ...(stale ? { faceSwapDetectedFaces: [], faceSwapFacesOrigin: null, faceSwapTargetIndex: null } : {}),
      });
    },
    setFaceSwapVideoFilename: (filename) => set({ faceSwapVideoFilename: filename }),
    setFaceSwapError: (error) => set({ faceSwapError: friendlyError(error, 'Retouch') }),

    async detectFaces(image, origin) {
      const picture = get().currentImage;
      if (image === undefined && !picture) return;
      set({
        detectingFaces: true,
        faceSwapError: null,
        faceSwapDetectedFaces: [],
        faceSwapFacesOrigin: null,
        faceSwapTargetIndex: null,
      });
      try {
        const { faces } = await api.postDetectFaces(image !== undefined ? base64Part(image) : await png(picture!));
        // Faces of a retouch picture that was replaced meanwhile belong to no picture shown.
        if (image === undefined && get().currentImage !== picture) return;
        set({
          faceSwapDetectedFaces: faces,
          faceSwapFacesOrigin: origin ?? RETOUCH_IMAGE_ORIGIN,
          faceSwapError: faces.length === 0 ? 'No faces detected' : null,
        });
      } catch (err) {
        set({ faceSwapError: friendlyError(err, 'Retouch') });
      } finally {
        set({ detectingFaces: false });
      }
    },

    async submitVideoFaceSwap() {
      const s = get();
      const target = videoTargetIndex(s);
      if (!s.faceSwapVideoPath || !s.faceSwapSourceImage || (!s.faceSwapSwapAll && target === null)) return;
      set({ swappingVideo: true, faceSwapError: null });
      try {
        await api.postFaceSwapVideo({
          video_path: s.faceSwapVideoPath,
          ...faceSwapRequest(s.faceSwapSourceImage, { ...s, faceSwapTargetIndex: target }),
        });
      } catch (err) {
        set({ faceSwapError: friendlyError(err, 'Retouch') });
      } finally {
        set({ swappingVideo: false });
      }
    },

    resetFaceSwap: () =>
      set({
        faceSwapDetectedFaces: [],
        faceSwapFacesOrigin: null,
        faceSwapTargetIndex: null,
        faceSwapSourceImage: null,
        faceSwapSwapAll: false,
        faceSwapError: null,
        faceSwapVideoPath: null,
        faceSwapVideoFilename: null,
      }),
  });
}
