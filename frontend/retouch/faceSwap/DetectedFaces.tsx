// The faces found on the frame, the target among them and the face to put in.
import { useShallow } from 'zustand/react/shallow';
import { controls, SlotButtons, type MediaSlot } from '../../widgets';
import type { DetectedFace } from '../../shell/api/types';
import { useRetouchStore } from '../store';
import { faceThumbUrl, faceTitle, facesFoundLine } from './faceSwapFlow';
import styles from './VideoFaceSwap.module.css';

export interface DetectedFacesProps {
  faces: DetectedFace[];
  target: number | null;
  sourceSlot: MediaSlot<string>;
  /** The heading over the face to put in: each view words it its own way. */
  sourceHeading: string;
}

export function DetectedFaces({ faces, target, sourceSlot, sourceHeading }: DetectedFacesProps) {
  const s = useRetouchStore(
    useShallow((r) => ({
      faceSwapSwapAll: r.faceSwapSwapAll,
      faceSwapSourceImage: r.faceSwapSourceImage,
      setFaceSwapTargetIndex: r.setFaceSwapTargetIndex,
      setFaceSwapSwapAll: r.setFaceSwapSwapAll,
      setFaceSwapSourceImage: r.setFaceSwapSourceImage,
    })),
  );
  if (faces.length === 0) return null;
  return (
    <>
      <span className={styles.line}>{facesFoundLine(faces.length)}</span>
      <div className={styles.faces}>
        {faces.map((face) => (
          <button
            type="button"
            key={face.index}
            title={faceTitle(face)}
            aria-pressed={target === face.index}
            className={target === face.index ? `${styles.face} ${styles.faceOn}` : styles.face}
            onClick={() => s.setFaceSwapTargetIndex(face.index)}
          >
            <img src={faceThumbUrl(face)} alt={`Face ${face.index + 1}`} />
          </button>
        ))}
      </div>
      {faces.length > 1 && (
        <label className={styles.check}>
          <input type="checkbox" checked={s.faceSwapSwapAll} onChange={(e) => s.setFaceSwapSwapAll(e.target.checked)} />
          Swap all faces
        </label>
      )}
      <span className={controls.heading}>{sourceHeading}</span>
      {s.faceSwapSourceImage ? (
        <div className={styles.source}>
          <img src={s.faceSwapSourceImage} alt="Source face" />
          <button type="button" className={controls.small} onClick={() => s.setFaceSwapSourceImage(null)}>
            Change Source
          </button>
        </div>
      ) : (
        <SlotButtons slot={sourceSlot} />
      )}
    </>
  );
}
