import { useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { outputUrl, postFaceSwap, uploadVideo } from '../shell/api/client';
import type { OutputRecord } from '../shell/api/types';
import { friendlyError, showToast } from '../shell/feedback';
import { useQueueStore } from '../shell/stores';
import { useRetouchStore, videoFacesOrigin, videoTargetIndex } from '../retouch/retouchStore';
import {
  captureFrame,
  faceThumbUrl,
  faceTitle,
  facesFoundLine,
  imageDrawable,
  previewBody,
  readyToSwap,
  videoDrawable,
  weightPercent,
} from './faceSwapFlow';
import { GalleryPicker } from './GalleryPicker';
import { GenerateButton } from './GenerateButton';
import { takeChosenFile } from './useLocalPreview';
import controls from './controls.module.css';
import styles from './AnimateFaceSwapSection.module.css';

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.crossOrigin = 'anonymous';
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('Could not load the picture'));
    img.src = src;
  });
}

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('Could not read the file'));
    reader.readAsDataURL(file);
  });
}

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

/** The Animate pipeline "face": swap a face through a whole video. */
export function AnimateFaceSwapSection() {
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
  const outputs = useQueueStore((q) => q.outputs);
  const refreshOutputs = useQueueStore((q) => q.refreshOutputs);
  const [framePreview, setFramePreview] = useState<string | null>(null);
  const [previewing, setPreviewing] = useState(false);
  const [duration, setDuration] = useState(0);
  const [position, setPosition] = useState(0);
  const [uploading, setUploading] = useState(false);
  const [picker, setPicker] = useState<'video' | 'source' | null>(null);
  const videoRef = useRef<HTMLVideoElement>(null);
  const videoInput = useRef<HTMLInputElement>(null);
  const sourceInput = useRef<HTMLInputElement>(null);

  const path = s.faceSwapVideoPath;
  const filename = s.faceSwapVideoFilename;
  // Faces count only when they were found on this video's frame.
  const facesHere = path !== null && s.faceSwapFacesOrigin === videoFacesOrigin(path);
  const faces = facesHere ? s.faceSwapDetectedFaces : [];
  const target = videoTargetIndex(s);
  const ready = readyToSwap({ ...s, faceSwapTargetIndex: target });

  const openPicker = (which: 'video' | 'source') => {
    void refreshOutputs().catch(() => undefined);
    setPicker(which);
  };

  const chooseVideo = (newPath: string, name: string) => {
    setFramePreview(null);
    setDuration(0);
    setPosition(0);
    s.setFaceSwapVideoPath(newPath);
    s.setFaceSwapVideoFilename(name);
  };

  const clearVideo = () => {
    s.setFaceSwapVideoPath(null);
    s.setFaceSwapVideoFilename(null);
    s.resetFaceSwap();
    setFramePreview(null);
    setDuration(0);
  };

  const onVideoFile = async (file: File) => {
    setUploading(true);
    try {
      const answer = await uploadVideo(file);
      chooseVideo(answer.path, answer.filename);
      showToast('Video uploaded', 'success');
    } catch (err) {
      showToast(friendlyError(err, 'Upload'), 'error');
    } finally {
      setUploading(false);
    }
  };

  const onPicked = async (item: OutputRecord) => {
    if (picker === 'video') {
      chooseVideo(`generations/${item.filename}`, item.filename);
      return;
    }
    try {
      const img = await loadImage(outputUrl(item.filename));
      const shot = captureFrame(imageDrawable(img));
      if (shot.ok) s.setFaceSwapSourceImage(shot.dataUrl);
      else if (shot.reason === 'error') throw shot.error;
    } catch (err) {
      showToast(friendlyError(err, 'Upload'), 'error');
    }
  };

  const onSourceFile = async (file: File) => {
    try {
      s.setFaceSwapSourceImage(await readAsDataUrl(file));
    } catch (err) {
      showToast(friendlyError(err, 'Upload'), 'error');
    }
  };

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
      setFramePreview(`data:image/png;base64,${result_b64}`);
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
      <input ref={videoInput} type="file" accept="video/*" hidden data-testid="file-face-video" onChange={(e) => takeChosenFile(e.currentTarget, (f) => void onVideoFile(f))} />
      <input ref={sourceInput} type="file" accept="image/*" hidden data-testid="file-face-source" onChange={(e) => takeChosenFile(e.currentTarget, (f) => void onSourceFile(f))} />

      <span className={controls.heading}>Source Video</span>
      {path && filename ? (
        <>
          <div className={controls.chip}>
            <svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
              <path d="M3 7h12v10H3zM15 10l6-3v10l-6-3" fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinejoin="round" />
            </svg>
            <span className={controls.chipName}>{filename}</span>
            <button type="button" className={controls.iconButton} aria-label="Clear video" onClick={clearVideo}>
              ×
            </button>
          </div>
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
        <div className={controls.buttons}>
          <button type="button" className={controls.small} onClick={() => openPicker('video')}>
            From Gallery
          </button>
          <button type="button" className={controls.small} disabled={uploading} onClick={() => videoInput.current?.click()}>
            {uploading ? 'Uploading...' : 'Upload'}
          </button>
        </div>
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
            <div className={controls.buttons}>
              <button type="button" className={controls.small} onClick={() => openPicker('source')}>
                From Gallery
              </button>
              <button type="button" className={controls.small} onClick={() => sourceInput.current?.click()}>
                Upload
              </button>
            </div>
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

      <GalleryPicker
        open={picker === 'video'}
        title="Select Video for Face Swap"
        items={outputs.filter((o) => o.type === 'video')}
        mediaType="video"
        selectedFilename={filename}
        emptyMessage="No videos generated yet."
        onSelect={(item) => void onPicked(item)}
        onClose={() => setPicker(null)}
      />
      <GalleryPicker
        open={picker === 'source'}
        title="Select Source Face"
        items={outputs.filter((o) => o.type === 'image')}
        mediaType="image"
        emptyMessage="No images generated yet."
        onSelect={(item) => void onPicked(item)}
        onClose={() => setPicker(null)}
      />
    </div>
  );
}
