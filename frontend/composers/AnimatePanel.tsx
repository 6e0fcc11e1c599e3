import { useCallback, useRef, useState, type KeyboardEvent } from 'react';
import { outputUrl, uploadAudio, uploadImage, uploadVideo } from '../shell/api/client';
import type { OutputRecord, ReusePayload } from '../shell/api/types';
import { friendlyError, showToast } from '../shell/feedback';
import { useI18n } from '../shell/i18n';
import { useQueueStore, useSettingsStore, useUiStore } from '../shell/stores';
import { AnimateFaceSwapSection } from './AnimateFaceSwapSection';
import { AnimateGuide, REFERENCE_ADVICE } from './AnimateGuide';
import {
  buildEditJob,
  buildVideoJob,
  generationsPath,
  inputsComplete,
  modelChoice,
  nearestDuration,
  usesAspectRatio,
  type AnimatePipeline,
  type AudioChoice,
  type ImageFrame,
  type ReferenceImage,
  type SourceVideo,
} from './animateJob';
import { AnimatePromptBuilder } from './AnimatePromptBuilder';
import { cameraMovements, queuedCount, queuedCountLabel, videoAspectRatios, videoDurations } from './composerOptions';
import { FrameSlot } from './FrameSlot';
import { GalleryPicker } from './GalleryPicker';
import { GenerateButton } from './GenerateButton';
import { buildAnimatePrompt, defaultAnimateBlocks, type PromptBlock } from './promptBlocks';
import { RatioSlider } from './RatioSlider';
import { SeedRow } from './SeedRow';
import { Toggle } from './Toggle';
import { localPreview, takeChosenFile } from './useLocalPreview';
import { takeSubmitKey } from './submitKey';
import { useQueueActions } from './useQueueActions';
import { useQueueSubmit } from './useQueueSubmit';
import { useReusePayload } from './useReusePayload';
import controls from './controls.module.css';
import styles from './AnimatePanel.module.css';

const PIPELINES: { key: AnimatePipeline; label: string }[] = [
  { key: 'i2v', label: 'Image' },
  { key: 't2v', label: 'Text' },
  { key: 'a2v', label: 'Audio' },
  { key: 'face', label: 'Face' },
  { key: 'v2v', label: 'Edit' },
];

const PLACEHOLDERS: Record<string, string> = {
  t2v: 'Describe the scene: subjects, actions, lighting, camera, audio...',
  a2v: 'Optional: describe what the subject does while speaking...',
  v2v: "Describe what to change (e.g. 'Remove the background person')...",
  i2v: 'Optional: describe what should move and happen...',
};

const DEFAULT_RATIO_INDEX = videoAspectRatios.indexOf('16:9');

type Picker = 'first' | 'last' | 'audio' | 'video' | 'reference';
type Upload = Picker;

function VideoIcon() {
  return (
    <svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
      <path d="M3 7h12v10H3zM15 10l6-3v10l-6-3" fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinejoin="round" />
    </svg>
  );
}

/** The composer of the mode "video". */
export function AnimatePanel() {
  const { t } = useI18n();
  const outputs = useQueueStore((s) => s.outputs);
  const items = useQueueStore((s) => s.items);
  const refreshOutputs = useQueueStore((s) => s.refreshOutputs);
  const videoMode = useSettingsStore((s) => s.videoMode);
  const setVideoMode = useSettingsStore((s) => s.setVideoMode);
  const enhancePrompt = useSettingsStore((s) => s.enhancePrompt);
  const setEnhancePrompt = useSettingsStore((s) => s.setEnhancePrompt);
  const { submitVideo, submitLofteEdit } = useQueueActions();
  const { submitting, busy, run } = useQueueSubmit();

  const [pipeline, setPipeline] = useState<AnimatePipeline>('i2v');
  const [aspectRatio, setAspectRatio] = useState('16:9');
  const [firstFrame, setFirstFrame] = useState<ImageFrame | null>(null);
  const [lastFrame, setLastFrame] = useState<ImageFrame | null>(null);
  const [audio, setAudio] = useState<AudioChoice | null>(null);
  const [audioPlaying, setAudioPlaying] = useState(false);
  const [sourceVideo, setSourceVideo] = useState<SourceVideo | null>(null);
  const [reference, setReference] = useState<ReferenceImage | null>(null);
  const [freeText, setFreeText] = useState('');
  const [builderMode, setBuilderMode] = useState(false);
  const [blocks, setBlocks] = useState<PromptBlock[]>(defaultAnimateBlocks);
  const [cameraMovement, setCameraMovement] = useState('');
  const [duration, setDuration] = useState(5);
  const [seedText, setSeedText] = useState('');
  const [uploading, setUploading] = useState<Record<Upload, boolean>>({ first: false, last: false, audio: false, video: false, reference: false });
  const [picker, setPicker] = useState<Picker | null>(null);
  const audioRef = useRef<HTMLAudioElement>(null);
  const fileInputs = {
    first: useRef<HTMLInputElement>(null),
    last: useRef<HTMLInputElement>(null),
    audio: useRef<HTMLInputElement>(null),
    video: useRef<HTMLInputElement>(null),
    reference: useRef<HTMLInputElement>(null),
  };

  const choice = modelChoice(videoMode);
  const useBuilder = builderMode && pipeline !== 'v2v';
  const prompt = useBuilder ? buildAnimatePrompt(blocks) : freeText.trim();
  const anyUploading = Object.values(uploading).some(Boolean);
  const complete = inputsComplete({ pipeline, prompt, firstFrame, audio, sourceVideo });
  const count = queuedCount(items);
  const imageOutputs = outputs.filter((o) => o.type === 'image');

  const takeReuse = useCallback((payload: ReusePayload | null) => {
    if (!payload || payload.mode !== 'video') return;
    if (payload.prompt) setFreeText(payload.prompt);
    if (payload.aspect_ratio) setAspectRatio(payload.aspect_ratio);
    const source = payload.source_filename;
    if (source) {
      setPipeline('i2v');
      setFirstFrame({ filename: source, previewUrl: outputUrl(source) });
    }
    useUiStore.getState().setReusePayload(null);
  }, []);

  useReusePayload(takeReuse);

  const openPicker = (which: Picker) => {
    if (which !== 'audio') void refreshOutputs().catch(() => undefined);
    setPicker(which);
  };

  const setBusy = (which: Upload, busy: boolean) => setUploading((u) => ({ ...u, [which]: busy }));

  /** One upload into a slot: its busy flag while it runs, a toast when it fails. */
  const uploadInto = async (which: Upload, send: () => Promise<void>) => {
    setBusy(which, true);
    try {
      await send();
    } catch (err) {
      showToast(friendlyError(err, 'Upload'), 'error');
    } finally {
      setBusy(which, false);
    }
  };

  const uploadFrame = (which: 'first' | 'last', file: File) =>
    uploadInto(which, async () => {
      const { upload_id } = await uploadImage(file);
      const frame: ImageFrame = { uploadId: upload_id, previewUrl: localPreview(file) };
      if (which === 'first') setFirstFrame(frame);
      else setLastFrame(frame);
      showToast(which === 'first' ? 'Image uploaded' : 'Last frame uploaded', 'success');
    });

  const uploadAudioFile = (file: File) =>
    uploadInto('audio', async () => {
      const { upload_id } = await uploadAudio(file);
      setAudioPlaying(false);
      setAudio({ name: file.name, uploadId: upload_id, fromGallery: false, previewUrl: localPreview(file) });
      showToast('Audio uploaded', 'success');
    });

  const uploadSourceVideo = (file: File) =>
    uploadInto('video', async () => {
      const { path, filename } = await uploadVideo(file);
      setSourceVideo({ path, filename });
      showToast('Video uploaded', 'success');
    });

  const uploadReference = (file: File) =>
    uploadInto('reference', async () => {
      const { path } = await uploadImage(file);
      setReference({ path, previewUrl: localPreview(file) });
      showToast('Reference image uploaded', 'success');
    });

  const onPicked = (item: OutputRecord) => {
    const name = item.filename;
    switch (picker) {
      case 'first':
        setFirstFrame({ filename: name, previewUrl: outputUrl(name) });
        break;
      case 'last':
        setLastFrame({ filename: name, previewUrl: outputUrl(name) });
        break;
      case 'audio':
        setAudioPlaying(false);
        setAudio({ name, uploadId: '', fromGallery: true, previewUrl: outputUrl(name) });
        break;
      case 'video':
        setSourceVideo({ path: generationsPath(name), filename: name });
        break;
      case 'reference':
        setReference({ path: generationsPath(name), previewUrl: outputUrl(name) });
        break;
    }
  };

  const onAudioMetadata = () => {
    const seconds = audioRef.current?.duration ?? NaN;
    const nearest = nearestDuration(seconds);
    if (nearest === null) return;
    setAudio((a) => (a ? { ...a, duration: seconds } : a));
    setDuration(nearest);
  };

  const toggleAudio = () => {
    const el = audioRef.current;
    if (!el) return;
    if (audioPlaying) {
      el.pause();
      setAudioPlaying(false);
    } else {
      void el.play()?.catch(() => setAudioPlaying(false));
      setAudioPlaying(true);
    }
  };

  const clearAudio = () => {
    audioRef.current?.pause();
    setAudioPlaying(false);
    setAudio(null);
  };

  const submit = async (builtBlocks?: PromptBlock[]) => {
    const text = pipeline === 'v2v' || !useBuilder ? freeText.trim() : buildAnimatePrompt(builtBlocks ?? blocks);
    const ready = inputsComplete({ pipeline, prompt: text, firstFrame, audio, sourceVideo });
    // A running upload would send the frame it replaces.
    if (!ready || anyUploading || busy()) return;
    await run(async () => {
      if (pipeline === 'v2v' && sourceVideo) {
        await submitLofteEdit(buildEditJob(sourceVideo, text, reference, seedText));
        setFreeText('');
        setBlocks(defaultAnimateBlocks());
        showToast('Video edit queued', 'success');
      } else {
        await submitVideo(
          buildVideoJob({
            pipeline, prompt: text, firstFrame, lastFrame, audio, sourceVideo, cameraMovement, seedText,
            enhance: enhancePrompt, duration, aspectRatio, modelChoice: choice,
          }),
        );
        setFreeText('');
        setBlocks(defaultAnimateBlocks());
        clearAudio();
        showToast('Video queued', 'success');
      }
    });
  };

  const onKeyDown = (e: KeyboardEvent<HTMLElement>) => {
    if (takeSubmitKey(e)) void submit();
  };

  const frameSlot = (which: 'first' | 'last') => {
    const frame = which === 'first' ? firstFrame : lastFrame;
    return (
      <FrameSlot
        label={which === 'first' ? 'First' : 'Last'}
        optional={which === 'last'}
        previewUrl={frame?.previewUrl ?? ''}
        uploading={uploading[which]}
        onClear={() => (which === 'first' ? setFirstFrame(null) : setLastFrame(null))}
        onGalleryPick={() => openPicker(which)}
        onUpload={() => fileInputs[which].current?.click()}
        onDropFile={(file) => void uploadFrame(which, file)}
      />
    );
  };

  const fileInput = (which: Upload, accept: string, take: (file: File) => void) => (
    <input
      ref={fileInputs[which]}
      type="file"
      accept={accept}
      hidden
      data-testid={`file-${which}`}
      onChange={(e) => takeChosenFile(e.currentTarget, take)}
    />
  );

  const generateLabel = submitting
    ? 'Generating...'
    : count > 0
      ? `${t('animate.generate')} · ${queuedCountLabel(count)} queued`
      : t('animate.generate');

  return (
    <div className={styles.panel} data-testid="animate-panel">
      <AnimateGuide />

      {(pipeline === 'i2v' || pipeline === 't2v') && (
        <select className={controls.select} aria-label="Video model" value={choice} onChange={(e) => setVideoMode(e.target.value)}>
          <option value="fast">LTX-2.3 / Fast</option>
          <option value="quality">LTX-2.3 / Quality</option>
        </select>
      )}

      <div className={styles.segmented} role="tablist">
        {PIPELINES.map((p) => (
          <button
            type="button"
            key={p.key}
            role="tab"
            aria-selected={pipeline === p.key}
            className={pipeline === p.key ? `${styles.segment} ${styles.segmentOn}` : styles.segment}
            onClick={() => setPipeline(p.key)}
          >
            {p.label}
          </button>
        ))}
      </div>

      {fileInput('first', 'image/*', (f) => void uploadFrame('first', f))}
      {fileInput('last', 'image/*', (f) => void uploadFrame('last', f))}
      {fileInput('audio', 'audio/*', (f) => void uploadAudioFile(f))}
      {fileInput('video', 'video/*', (f) => void uploadSourceVideo(f))}
      {fileInput('reference', 'image/*', (f) => void uploadReference(f))}

      {pipeline === 'face' ? (
        <AnimateFaceSwapSection />
      ) : (
        <>
          {pipeline === 'a2v' && (
            <div className={styles.block}>
              <span className={controls.heading}>Audio</span>
              {audio ? (
                <div className={controls.chip}>
                  <button type="button" className={controls.iconButton} title={audioPlaying ? 'Pause' : 'Preview'} onClick={toggleAudio}>
                    {audioPlaying ? '❚❚' : '▶'}
                  </button>
                  <span className={controls.chipName}>
                    {audio.name}
                    {audio.duration !== undefined && ` (${Math.round(audio.duration)}s)`}
                  </span>
                  <button type="button" className={controls.iconButton} aria-label="Clear audio" onClick={clearAudio}>
                    ×
                  </button>
                  <audio
                    ref={audioRef}
                    src={audio.previewUrl}
                    preload="metadata"
                    onLoadedMetadata={onAudioMetadata}
                    onEnded={() => setAudioPlaying(false)}
                    onPause={() => setAudioPlaying(false)}
                  />
                </div>
              ) : (
                <div className={controls.buttons}>
                  <button type="button" className={controls.small} onClick={() => openPicker('audio')}>
                    From Gallery
                  </button>
                  <button type="button" className={controls.small} disabled={uploading.audio} onClick={() => fileInputs.audio.current?.click()}>
                    {uploading.audio ? 'Uploading...' : 'Upload'}
                  </button>
                </div>
              )}
            </div>
          )}

          {(pipeline === 'i2v' || pipeline === 'a2v') && (
            <div className={styles.frames}>
              {frameSlot('first')}
              {frameSlot('last')}
            </div>
          )}

          {pipeline === 'v2v' && (
            <>
              <div className={styles.block}>
                <span className={controls.heading}>Source Video</span>
                {sourceVideo ? (
                  <div className={controls.chip}>
                    <VideoIcon />
                    <span className={controls.chipName}>{sourceVideo.filename}</span>
                    <button type="button" className={controls.iconButton} aria-label="Clear source video" onClick={() => setSourceVideo(null)}>
                      ×
                    </button>
                  </div>
                ) : (
                  <div className={controls.buttons}>
                    <button type="button" className={controls.small} onClick={() => openPicker('video')}>
                      From Gallery
                    </button>
                    <button type="button" className={controls.small} disabled={uploading.video} onClick={() => fileInputs.video.current?.click()}>
                      {uploading.video ? 'Uploading...' : 'Upload'}
                    </button>
                  </div>
                )}
              </div>
              <div className={styles.block}>
                <span className={controls.heading}>Reference Image (optional)</span>
                {reference ? (
                  <div className={controls.chip}>
                    <img className={styles.refThumb} src={reference.previewUrl} alt="" />
                    <span className={controls.chipName}>Reference image</span>
                    <button type="button" className={controls.iconButton} aria-label="Clear reference image" onClick={() => setReference(null)}>
                      ×
                    </button>
                  </div>
                ) : (
                  <div className={controls.buttons}>
                    <button type="button" className={controls.small} onClick={() => openPicker('reference')}>
                      From Gallery
                    </button>
                    <button
                      type="button"
                      className={controls.small}
                      disabled={uploading.reference}
                      onClick={() => fileInputs.reference.current?.click()}
                    >
                      {uploading.reference ? 'Uploading...' : 'Upload'}
                    </button>
                  </div>
                )}
              </div>
            </>
          )}

          {usesAspectRatio(pipeline, firstFrame) && (
            <>
              <span className={controls.heading}>Aspect Ratio</span>
              <RatioSlider ratios={videoAspectRatios} value={aspectRatio} onChange={setAspectRatio} fallbackIndex={DEFAULT_RATIO_INDEX} />
            </>
          )}

          {pipeline !== 'v2v' && (
            <div className={controls.buttons}>
              <button type="button" className={builderMode ? `${controls.small} ${controls.active}` : controls.small} onClick={() => setBuilderMode(true)}>
                Builder
              </button>
              <button type="button" className={!builderMode ? `${controls.small} ${controls.active}` : controls.small} onClick={() => setBuilderMode(false)}>
                Freeform
              </button>
            </div>
          )}

          {useBuilder ? (
            <AnimatePromptBuilder
              blocks={blocks}
              onChange={setBlocks}
              cameraMovement={cameraMovement}
              onKeyDown={onKeyDown}
              onSubmit={(b) => void submit(b)}
            />
          ) : (
            <textarea
              className={styles.textarea}
              rows={4}
              aria-label="Video prompt"
              data-prompt-field=""
              placeholder={PLACEHOLDERS[pipeline]}
              value={freeText}
              onChange={(e) => setFreeText(e.target.value)}
              onKeyDown={onKeyDown}
            />
          )}

          {pipeline === 'v2v' && (
            <div className={styles.hintRow}>
              <span className={styles.info} tabIndex={0} aria-label="Reference image advice">
                i<span className={styles.advice}>{REFERENCE_ADVICE}</span>
              </span>
              <span className={styles.hint}>Describe what to change in the video.</span>
            </div>
          )}
          {(pipeline === 'i2v' || pipeline === 'a2v') && (
            <p className={styles.hint}>
              {useBuilder ? 'Optional. Fill in the blocks you need, leave others empty.' : 'Optional. Leave empty to auto-generate from the source image.'}
            </p>
          )}

          {pipeline !== 'v2v' && (
            <>
              <div className={styles.lengthRow}>
                <span className={controls.heading}>Length</span>
                <span className={controls.value}>{duration}s</span>
              </div>
              <input
                type="range"
                className={controls.range}
                aria-label="Length"
                min={0}
                max={videoDurations.length - 1}
                step={1}
                value={Math.max(0, videoDurations.indexOf(duration))}
                onChange={(e) => setDuration(videoDurations[Number(e.target.value)])}
              />
              <Toggle checked={enhancePrompt} onChange={setEnhancePrompt} label="Prompt Enhancement" />
              <span className={controls.heading}>{t('animate.cameraMovement')}</span>
              <div className={controls.chips}>
                {cameraMovements.map((m) => (
                  <button
                    type="button"
                    key={m.value}
                    aria-pressed={cameraMovement === m.value}
                    className={cameraMovement === m.value ? `${controls.small} ${controls.active}` : controls.small}
                    onClick={() => setCameraMovement((cur) => (cur === m.value ? '' : m.value))}
                  >
                    {m.label}
                  </button>
                ))}
              </div>
            </>
          )}

          <SeedRow
            label={t('animate.seed')}
            placeholder={t('animate.seed.placeholder')}
            randomLabel={t('animate.seed.placeholder')}
            value={seedText}
            onChange={setSeedText}
          />

          <div className={styles.foot}>
            <GenerateButton label={generateLabel} disabled={submitting || !complete || anyUploading} onClick={() => void submit()} height={48} />
          </div>
        </>
      )}

      <GalleryPicker
        open={picker === 'first' || picker === 'last'}
        title={picker === 'last' ? 'Select Last Frame' : 'Select First Frame'}
        items={imageOutputs}
        mediaType="image"
        selectedFilename={(picker === 'last' ? lastFrame : firstFrame)?.filename}
        emptyMessage="No images generated yet."
        onSelect={onPicked}
        onClose={() => setPicker(null)}
      />
      <GalleryPicker
        open={picker === 'audio'}
        title="Select Audio"
        items={outputs.filter((o) => o.type === 'audio')}
        mediaType="audio"
        selectedFilename={audio?.fromGallery ? audio.name : undefined}
        emptyMessage="No audio generated yet. Use Sound Studio to create music, voice, or sound effects."
        onSelect={onPicked}
        onClose={() => setPicker(null)}
      />
      <GalleryPicker
        open={picker === 'video'}
        title="Select Source Video"
        items={outputs.filter((o) => o.type === 'video')}
        mediaType="video"
        selectedFilename={sourceVideo?.filename}
        emptyMessage="No videos generated yet."
        onSelect={onPicked}
        onClose={() => setPicker(null)}
      />
      <GalleryPicker
        open={picker === 'reference'}
        title="Select Reference Image"
        items={imageOutputs}
        mediaType="image"
        emptyMessage="No images generated yet."
        onSelect={onPicked}
        onClose={() => setPicker(null)}
      />
    </div>
  );
}
