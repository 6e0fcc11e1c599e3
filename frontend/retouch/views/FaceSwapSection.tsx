// Face swap on the retouch picture: tuning, detected faces, the source face and Swap.
import { useShallow } from 'zustand/react/shallow';
import { outputUrl } from '../../shell/api/client';
import type { DetectedFace } from '../../shell/api/types';
import { captureFrame, imageDrawable, loadImage, readAsDataUrl } from '../../shell/media';
import { SlotFileInput, SlotGalleryPicker, useMediaSlot } from '../../widgets';
import { DetectedFaces } from '../faceSwap/DetectedFaces';
import { FaceSwapSettings } from '../faceSwap/FaceSwapSettings';
import { RETOUCH_IMAGE_ORIGIN, useRetouchStore } from '../store';
import styles from './Retouch.module.css';

const NO_FACES: DetectedFace[] = [];

export function FaceSwapSection() {
  const s = useRetouchStore(
    useShallow((r) => ({
      hasImage: r.currentImage !== null,
      // Faces of another picture (Animate's video frame) are not shown here.
      faces: r.faceSwapFacesOrigin === RETOUCH_IMAGE_ORIGIN ? r.faceSwapDetectedFaces : NO_FACES,
      target: r.faceSwapFacesOrigin === RETOUCH_IMAGE_ORIGIN ? r.faceSwapTargetIndex : null,
      source: r.faceSwapSourceImage,
      swapAll: r.faceSwapSwapAll,
      detecting: r.detectingFaces,
      swapping: r.swappingFace,
      error: r.faceSwapError,
      setSource: r.setFaceSwapSourceImage,
      setError: r.setFaceSwapError,
      detect: r.detectFaces,
      swap: r.performFaceSwap,
      reset: r.resetFaceSwap,
    })),
  );
  const sourceSlot = useMediaSlot<string>(
    {
      media: 'image',
      fromFile: readAsDataUrl,
      async fromOutput(item) {
        const shot = captureFrame(imageDrawable(await loadImage(outputUrl(item.filename))));
        if (shot.ok) return shot.dataUrl;
        if (shot.reason === 'error') s.setError(shot.error);
        return null;
      },
    },
    { value: s.source, set: s.setSource },
  );
  const canSwap = !s.swapping && s.source !== null && (s.swapAll || s.target !== null);
  return (
    <>
      <FaceSwapSettings />
      <button className={styles.button} type="button" disabled={!s.hasImage || s.detecting} onClick={() => void s.detect()}>
        {s.detecting ? 'Detecting…' : 'Detect Faces'}
      </button>
      <DetectedFaces faces={s.faces} target={s.target} sourceSlot={sourceSlot} sourceHeading="Source face:" />
      {s.faces.length > 0 && (
        <div className={styles.row}>
          <button className={styles.button} type="button" onClick={s.reset}>
            Cancel
          </button>
          <button className={styles.button} type="button" disabled={!canSwap} onClick={() => void s.swap()}>
            {s.swapping ? 'Swapping…' : 'Swap'}
          </button>
        </div>
      )}
      {s.error && <p className={styles.error}>{s.error}</p>}
      <SlotFileInput slot={sourceSlot} testId="file-retouch-face-source" />
      <SlotGalleryPicker slot={sourceSlot} title="Select Source Face" emptyMessage="No images in gallery yet." />
    </>
  );
}
