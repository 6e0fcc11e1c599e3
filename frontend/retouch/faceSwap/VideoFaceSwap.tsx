import { useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { outputUrl, postFaceSwap, uploadVideo } from '../../shell/api/client';
import { friendlyError, showToast } from '../../shell/feedback';
import { base64DataUrl, captureFrame, generationsPath, imageDrawable, loadImage, readAsDataUrl, videoDrawable } from '../../shell/media';
import {
  controls,
  GenerateButton,
  SlotButtons,
  SlotFileInput,
  SlotGalleryPicker,
  SourceChip,
  useMediaSlot,
  VideoIcon,
} from '../../composers';
import { useRetouchStore, videoFacesOrigin, videoTargetIndex } from '../store';
import { faceThumbUrl, faceTitle, facesFoundLine, previewBody, readyToSwap, weightPercent } from './faceSwapFlow';
import styles from './VideoFaceSwap.module.css';

/** A captioned slider from 0 to 100 % in steps of 5. */
function PercentSlider({ label, percent, onChange }: { label: string; percent: number; onChange: (percent: number) => void }) {
  return (
    <>
      <div className={styles.sliderRow}>
        <span className={controls.heading}>{label}</span>
        <span className={controls.value}>{percent}%</span>
      </div>
      <input
        type="range"
        className={controls.range}
        aria-label={label}
        min={0}
        max={100}
        step={5}
        value={percent}
        onChange={(e) => onChange(Number(e.target.value))}
      />
    </>
  );
}

/** Animate's pipeline "face": swap a face through a whole video. */
export function VideoFaceSwap() {
  const s = useRetouchStore(
    useShallow((r) => ({
      faceSwapVideoPath: r.faceSwapVideoPath,
      faceSwapVideoFilename: r.faceSwapVideoFilename,
      faceSwapDetectedFaces: r.faceSwapDetectedFaces,
      faceSwapFacesOrigin: r.faceSwapFacesOrigin,
      faceSwapTargetIndex: r.faceSwapTargetIndex,
      faceSwapSwapAll: r.faceSwapSwapAll,
      faceSwapSourceImage: r.faceSwapSourceImage,
      faceSwapBackend: r.faceSwapBackend,
      faceSwapModelKey: r.faceSwapModelKey,
      faceSwapWeight: r.faceSwapWeight,
      faceSwapEnhancerEnabled: r.faceSwapEnhancerEnabled,
      faceSwapEnhancerBlend: r.faceSwapEnhancerBlend,
      detectingFaces: r.detectingFaces,
      swappingVideo: r.swappingVideo,
      faceSwapError: r.faceSwapError,
      setFaceSwapVideoPath: r.setFaceSwapVideoPath,
      setFaceSwapVideoFilename: r.setFaceSwapVideoFilename,
      detectFaces: r.detectFaces,
      setFaceSwapTargetIndex: r.setFaceSwapTargetIndex,
      setFaceSwapSwapAll: r.setFaceSwapSwapAll,
      setFaceSwapSourceImage: r.setFaceSwapSourceImage,
      setFaceSwapModelKey: r.setFaceSwapModelKey,
      setFaceSwapWeight: r.setFaceSwapWeight,
      setFaceSwapEnhancerEnabled: r.setFaceSwapEnhancerEnabled,
      setFaceSwapEnhancerBlend: r.setFaceSwapEnhancerBlend,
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

  const chooseVideo = (video: { path: string; filename: string } | null) => {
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

  const videoSlot = useMediaSlot(
    {
      media: 'video',
      uploadedToast: 'Video uploaded',
      async fromFile(file) {
        const { path, filename } = await uploadVideo(file);
        return { path, filename };
      },
      fromOutput: ({ filename }) => ({ path: generationsPath(filename), filename }),
    },
    { value: path && filename ? { path, filename } : null, set: chooseVideo },
  );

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
      const { result_b64 } = await postFaceSwap(
        previewBody(shot.dataUrl, s.faceSwapSourceImage, { ...s, faceSwapTargetIndex: target }),
      );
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

      <span className={controls.heading}>Model</span>
      <div className={controls.buttons}>
        {(['balance', 'accuracy'] as const).map((key) => (
          <button
            type="button"
            key={key}
            aria-pressed={s.faceSwapModelKey === key}
            className={s.faceSwapModelKey === key ? `${controls.small} ${controls.active}` : controls.small}
            onClick={() => s.setFaceSwapModelKey(key)}
          >
            {key === 'balance' ? 'Balance' : 'Accuracy'}
          </button>
        ))}
      </div>

      <PercentSlider label="Face Weight" percent={weightPercent(s.faceSwapWeight)} onChange={(p) => s.setFaceSwapWeight(p / 100)} />

      <label className={styles.check}>
        <input type="checkbox" checked={s.faceSwapEnhancerEnabled} onChange={(e) => s.setFaceSwapEnhancerEnabled(e.target.checked)} />
        Face Enhancer
      </label>
      {s.faceSwapEnhancerEnabled && (
        <PercentSlider label="Enhancer Blend" percent={s.faceSwapEnhancerBlend} onChange={s.setFaceSwapEnhancerBlend} />
      )}

      {faces.length > 0 && (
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
          <span className={controls.heading}>Source Face</span>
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
      )}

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
        />
      </div>

      <SlotGalleryPicker slot={videoSlot} title="Select Video for Face Swap" selectedFilename={filename} emptyMessage="No videos generated yet." />
      <SlotGalleryPicker slot={sourceSlot} title="Select Source Face" emptyMessage="No images generated yet." />
    </div>
  );
}
