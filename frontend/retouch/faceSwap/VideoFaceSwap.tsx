import { useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { outputUrl, postFaceSwap } from '../../shell/api/client';
import { friendlyError, showToast } from '../../shell/feedback';
import { base64DataUrl, captureFrame, imageDrawable, loadImage, readAsDataUrl, videoDrawable } from '../../shell/media';
import {
  controls,
  GenerateButton,
  SlotButtons,
  SlotFileInput,
  SlotGalleryPicker,
  type StoredVideo,
  SourceChip,
  storedVideoSlot,
  useMediaSlot,
  VideoIcon,
} from '../../widgets';
import { useRetouchStore, videoFacesOrigin, videoTargetIndex } from '../store';
import { DetectedFaces } from './DetectedFaces';
import { FaceSwapSettings } from './FaceSwapSettings';
import { previewBody, readyToSwap } from './faceSwapFlow';
import styles from './VideoFaceSwap.module.css';

/** Animate's pipeline "face": swap a face through a whole video. */
export function VideoFaceSwap() {
  const s = useRetouchStore(
    useShallow((r) => ({
      faceSwapVideoPath: r.faceSwapVideoPath,
      faceSwapVideoFilename: r.faceSwapVideoFilename,
      faceSwapDetectedFaces: r.faceSwapDetectedFaces,
      faceSwapFacesOrigin: r.faceSwapFacesOrigin,
      faceSwapTargetIndex: r.faceSwapTargetIndex,
      faceSwapSourceImage: r.faceSwapSourceImage,
      faceSwapSwapAll: r.faceSwapSwapAll,
      faceSwapModelKey: r.faceSwapModelKey,
      faceSwapWeight: r.faceSwapWeight,
      faceSwapEnhancerEnabled: r.faceSwapEnhancerEnabled,
      faceSwapEnhancerBlend: r.faceSwapEnhancerBlend,
      faceSwapBackend: r.faceSwapBackend,
      detectingFaces: r.detectingFaces,
      swappingVideo: r.swappingVideo,
      faceSwapError: r.faceSwapError,
      setFaceSwapVideoPath: r.setFaceSwapVideoPath,
      setFaceSwapVideoFilename: r.setFaceSwapVideoFilename,
      detectFaces: r.detectFaces,
      setFaceSwapSourceImage: r.setFaceSwapSourceImage,
      setFaceSwapError: r.setFaceSwapError,
      submitVideoFaceSwap: r.submitVideoFaceSwap,
      resetFaceSwap: r.resetFaceSwap,
    })),
  );
  const [framePreview, setFramePreview] = useState<string | null>(null);
  const [previewing, setPreviewing] = useState(false);
  const [duration, setDuration] = useState(0);
  const [position, setPosition] = useState(0);
  const videoRef = useRef<HTMLVideoElement>(null);

  const path = s.faceSwapVideoPath;
  const filename = s.faceSwapVideoFilename;
  // Faces count only when they were found on this video's frame.
  const facesHere = path !== null && s.faceSwapFacesOrigin === videoFacesOrigin(path);
  const faces = facesHere ? s.faceSwapDetectedFaces : [];
  const target = videoTargetIndex(s);
  const ready = readyToSwap({ ...s, faceSwapTargetIndex: target });

  const chooseVideo = (video: StoredVideo | null) => {
    setFramePreview(null);
    setDuration(0);
    if (!video) {
      s.setFaceSwapVideoPath(null);
      s.setFaceSwapVideoFilename(null);
      s.resetFaceSwap();
      return;
    }
    setPosition(0);
    s.setFaceSwapVideoPath(video.path);
    s.setFaceSwapVideoFilename(video.filename);
  };

  const videoSlot = useMediaSlot(storedVideoSlot, { value: path && filename ? { path, filename } : null, set: chooseVideo });

  const sourceSlot = useMediaSlot<string>(
    {
      media: 'image',
      fromFile: readAsDataUrl,
      async fromOutput(item) {
        const shot = captureFrame(imageDrawable(await loadImage(outputUrl(item.filename))));
        if (shot.ok) return shot.dataUrl;
        if (shot.reason === 'error') throw shot.error;
        return null;
      },
    },
    { value: s.faceSwapSourceImage, set: s.setFaceSwapSourceImage },
  );

  const detect = () => {
    const video = videoRef.current;
    if (!video || !path) return;
    const shot = captureFrame(videoDrawable(video));
    if (shot.ok) void s.detectFaces(shot.dataUrl, videoFacesOrigin(path));
    else if (shot.reason === 'error') s.setFaceSwapError(shot.error);
  };

  const preview = async () => {
    const video = videoRef.current;
    if (!video || !ready || !s.faceSwapSourceImage) return;
    const shot = captureFrame(videoDrawable(video));
    if (!shot.ok) {
      if (shot.reason === 'error') showToast(friendlyError(shot.error, 'Preview'), 'error');
      return;
    }
    setPreviewing(true);
    try {
      const { result_b64 } = await postFaceSwap(previewBody(shot.dataUrl, s.faceSwapSourceImage, { ...s, faceSwapTargetIndex: target }));
      setFramePreview(base64DataUrl('image/png', result_b64));
    } catch (err) {
      showToast(friendlyError(err, 'Preview'), 'error');
    } finally {
      setPreviewing(false);
    }
  };

  const scrub = (t: number) => {
    setFramePreview(null);
    setPosition(t);
    if (videoRef.current) videoRef.current.currentTime = t;
  };

  return (
    <div className={styles.section} data-testid="face-swap-section">
      <SlotFileInput slot={videoSlot} testId="file-face-video" />
      <SlotFileInput slot={sourceSlot} testId="file-face-source" />

      <span className={controls.heading}>Source Video</span>
      {path && filename ? (
        <>
          <SourceChip slot={videoSlot} lead={<VideoIcon />} name={filename} clearLabel="Clear video" />
          <div className={styles.viewer}>
            {/* The video stays mounted under a preview, so capture and position survive it. */}
            <video
              key={filename}
              ref={videoRef}
              className={framePreview ? `${styles.media} ${styles.covered}` : styles.media}
              src={outputUrl(filename)}
              crossOrigin="anonymous"
              muted
              playsInline
              preload="auto"
              data-testid="face-swap-video"
              onLoadedMetadata={(e) => {
                const d = e.currentTarget.duration;
                setDuration(Number.isFinite(d) ? d : 0);
              }}
            />
            {framePreview && <img className={styles.preview} src={framePreview} alt="Face swap preview" />}
          </div>
          {duration > 0 && (
            <input
              type="range"
              className={controls.range}
              aria-label="Frame position"
              min={0}
              max={duration}
              step={0.05}
              value={position}
              onChange={(e) => scrub(Number(e.target.value))}
            />
          )}
        </>
      ) : (
        <SlotButtons slot={videoSlot} />
      )}

      <button type="button" className={styles.wide} disabled={!path || s.detectingFaces} onClick={detect}>
        {s.detectingFaces ? 'Detecting…' : 'Detect Faces on Frame'}
      </button>

      <FaceSwapSettings />

      <DetectedFaces faces={faces} target={target} sourceSlot={sourceSlot} sourceHeading="Source Face" />

      {s.faceSwapError && <p className={styles.error}>{s.faceSwapError}</p>}

      <button type="button" className={styles.wide} disabled={!ready || previewing} onClick={() => void preview()}>
        {previewing ? 'Previewing…' : 'Preview Frame'}
      </button>

      <div className={styles.foot}>
        <GenerateButton
          label={s.swappingVideo ? 'Submitting...' : 'Swap Video'}
          disabled={!ready || s.swappingVideo}
          onClick={() => void s.submitVideoFaceSwap()}
          height={48}
          shortcut=""
        />
      </div>

      <SlotGalleryPicker
        slot={videoSlot}
        title="Select Video for Face Swap"
        selectedFilename={filename}
        emptyMessage="No videos generated yet."
      />
      <SlotGalleryPicker slot={sourceSlot} title="Select Source Face" emptyMessage="No images generated yet." />
    </div>
  );
}
