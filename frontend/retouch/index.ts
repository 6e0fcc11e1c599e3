// What other subsystems use from retouch.
export {
  createRetouchStore,
  useRetouchStore,
  FACE_SWAP_DEFAULTS,
  RETOUCH_IMAGE_ORIGIN,
  videoFacesOrigin,
  videoTargetIndex,
  type RetouchClient,
  type RetouchState,
  type FaceSwapFields,
} from './store';
export { VideoFaceSwap } from './faceSwap/VideoFaceSwap';
