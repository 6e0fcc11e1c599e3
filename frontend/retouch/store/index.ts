// useRetouchStore: one store made of slices, so each retouch tool adds its own.
import { create } from 'zustand';
import * as client from '../../shell/api/client';
import { registerStoreReset } from '../../shell/stores/storeReset';
import { createFaceSwapSlice, type FaceSwapClient, type FaceSwapSlice } from './faceSwapSlice';
import { createImageSlice, type ImageSlice } from './imageSlice';

export {
  FACE_SWAP_DEFAULTS,
  RETOUCH_IMAGE_ORIGIN,
  faceSwapRequest,
  videoFacesOrigin,
  videoTargetIndex,
  type FaceSwapFields,
  type FaceSwapTuning,
} from './faceSwapSlice';

export type RetouchState = ImageSlice & FaceSwapSlice;
export type RetouchClient = FaceSwapClient;

export function createRetouchStore(api: RetouchClient = client) {
  return create<RetouchState>()((...a) => ({
    ...createImageSlice(),
    ...createFaceSwapSlice(api)(...a),
  }));
}

export const useRetouchStore = registerStoreReset(createRetouchStore());
