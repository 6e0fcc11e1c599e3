import { useCallback, type KeyboardEvent } from 'react';
import { outputUrl } from '../../shell/api/client';
import type { ReusePayload } from '../../shell/api/types';
import { showToast } from '../../shell/feedback';
import { useI18n } from '../../shell/i18n';
import { useDraft, useSettingsStore, useUiStore } from '../../shell/stores';
import { VideoFaceSwap } from '../../retouch';
import { videoAspectRatios } from '../composerOptions';
import type { PromptBlock } from '../prompt/promptBlocks';
import { SlotFileInput, panelLayout as frame } from '../../widgets';
import { SlotGalleryPicker } from '../../widgets';
import { takeSubmitKey } from '../../widgets';
import { useQueueActions } from '../../widgets';
import { useQueueSubmit } from '../../widgets';
import { useReusePayload } from '../useReusePayload';
import { controls } from '../../widgets';
import { GenerateButton } from '../../widgets';
import { RatioSlider } from '../controls/RatioSlider';
import { SeedRow } from '../controls/SeedRow';
import { AnimateGuide } from './AnimateGuide';
import {
  buildEditJob,
  buildVideoJob,
  inputsComplete,
  modelChoice,
  nearestDuration,
  usesAspectRatio,
  type AnimatePipeline,
} from './animateJob';
import { AnimatePrompt, usePromptDraft } from './AnimatePrompt';
import { AudioSource, EditSources, FramePair } from './AnimateSources';
import { MotionSettings } from './MotionSettings';
import { PIPELINE_TABS, PIPELINES } from './pipelines';
import { useAnimateSlots } from './useAnimateSlots';

const DEFAULT_RATIO_INDEX = videoAspectRatios.indexOf('16:9');

/** The composer of the mode "video". */
export function AnimatePanel() {
  const { t } = useI18n();
  // A number, so progress updates of running jobs leave the composer alone.
  const videoMode = useSettingsStore((s) => s.videoMode);
  const setVideoMode = useSettingsStore((s) => s.setVideoMode);
  const enhancePrompt = useSettingsStore((s) => s.enhancePrompt);
  const { submitVideo, submitLofteEdit } = useQueueActions();
  const { submitting, busy, run } = useQueueSubmit();

  // The draft outlives the panel; only a finished submit clears the prompt.
  const [pipelineKey, setPipeline] = useDraft<AnimatePipeline>('animate.pipeline', 'i2v');
  const [aspectRatio, setAspectRatio] = useDraft('animate.aspectRatio', '16:9');
  const [cameraMovement, setCameraMovement] = useDraft('animate.cameraMovement', '');
  const [duration, setDuration] = useDraft('animate.duration', 5);
  const [seedText, setSeedText] = useDraft('animate.seed', '');
  const pipeline = PIPELINES[pipelineKey];
  const slots = useAnimateSlots();
  const draft = usePromptDraft(pipeline);

  const choice = modelChoice(videoMode);
  const firstFrame = slots.first.value;
  const anyUploading = Object.values(slots).some((s) => s.uploading);
  const complete = (prompt: string) =>
    inputsComplete({ pipeline: pipelineKey, prompt, firstFrame, audio: slots.audio.value, sourceVideo: slots.video.value });

  const { setFreeText } = draft;
  const setFirstFrame = slots.first.set;
  const takeReuse = useCallback(
    (payload: ReusePayload | null) => {
      if (!payload || payload.mode !== 'video') return;
      if (payload.prompt) setFreeText(payload.prompt);
      if (payload.aspect_ratio) setAspectRatio(payload.aspect_ratio);
      const source = payload.source_filename;
      if (source) {
        setPipeline('i2v');
        setFirstFrame({ filename: source, previewUrl: outputUrl(source) });
      }
      useUiStore.getState().setReusePayload(null);
    },
    [setFreeText, setFirstFrame, setAspectRatio, setPipeline],
  );

  useReusePayload(takeReuse);

  const onAudioDuration = (seconds: number) => {
    const nearest = nearestDuration(seconds);
    const audio = slots.audio.value;
    if (nearest === null || !audio) return;
    slots.audio.set({ ...audio, duration: seconds });
    setDuration(nearest);
  };

  const submit = async (builtBlocks?: PromptBlock[]) => {
    const text = draft.text(builtBlocks);
    const sourceVideo = slots.video.value;
    // A running upload would send the frame it replaces.
    if (!complete(text) || anyUploading || busy()) return;
    await run(async () => {
      if (pipelineKey === 'v2v' && sourceVideo) {
        await submitLofteEdit(buildEditJob(sourceVideo, text, slots.reference.value, seedText));
        draft.reset();
        showToast('Video edit queued', 'success');
      } else {
        await submitVideo(
          buildVideoJob({
            pipeline: pipelineKey,
            prompt: text,
            firstFrame,
            lastFrame: slots.last.value,
            audio: slots.audio.value,
            sourceVideo,
            cameraMovement,
            seedText,
            enhance: enhancePrompt,
            duration,
            aspectRatio,
            modelChoice: choice,
          }),
        );
        draft.reset();
        slots.audio.clear();
        showToast('Video queued', 'success');
      }
    });
  };

  const onKeyDown = (e: KeyboardEvent<HTMLElement>) => {
    if (takeSubmitKey(e)) void submit();
  };

  const generateLabel = submitting ? 'Generating...' : t('animate.generate');
  const countedLabel = submitting ? undefined : (badge: string) => `${t('animate.generate')} · ${badge} queued`;

  return (
    <div className={frame.panel} data-testid="animate-panel">
      <AnimateGuide />

      {pipeline.modelSelect && (
        <select className={controls.select} aria-label="Video model" value={choice} onChange={(e) => setVideoMode(e.target.value)}>
          <option value="fast">LTX-2.3 / Fast</option>
          <option value="quality">LTX-2.3 / Quality</option>
        </select>
      )}

      <div className={frame.segmented} role="tablist">
        {PIPELINE_TABS.map((p) => (
          <button
            type="button"
            key={p.key}
            role="tab"
            aria-selected={pipelineKey === p.key}
            className={pipelineKey === p.key ? `${frame.segment} ${frame.segmentOn}` : frame.segment}
            onClick={() => setPipeline(p.key)}
          >
            {p.label}
          </button>
        ))}
      </div>

      <SlotFileInput slot={slots.first} testId="file-first" />
      <SlotFileInput slot={slots.last} testId="file-last" />
      <SlotFileInput slot={slots.audio} testId="file-audio" />
      <SlotFileInput slot={slots.video} testId="file-video" />
      <SlotFileInput slot={slots.reference} testId="file-reference" />

      {pipeline.body === 'faceSwap' ? (
        <VideoFaceSwap />
      ) : (
        <>
          {pipeline.audio && <AudioSource slots={slots} onDuration={onAudioDuration} />}
          {pipeline.frames && <FramePair slots={slots} />}
          {pipeline.editSources && <EditSources slots={slots} />}

          {usesAspectRatio(pipelineKey, firstFrame) && (
            <>
              <span className={controls.heading}>Aspect Ratio</span>
              <RatioSlider ratios={videoAspectRatios} value={aspectRatio} onChange={setAspectRatio} fallbackIndex={DEFAULT_RATIO_INDEX} />
            </>
          )}

          <AnimatePrompt
            pipeline={pipeline}
            draft={draft}
            cameraMovement={cameraMovement}
            onKeyDown={onKeyDown}
            onSubmit={(b) => void submit(b)}
          />

          {pipeline.generates && (
            <MotionSettings
              duration={duration}
              onDuration={setDuration}
              cameraMovement={cameraMovement}
              onCameraMovement={setCameraMovement}
            />
          )}

          <SeedRow
            label={t('animate.seed')}
            placeholder={t('animate.seed.placeholder')}
            randomLabel={t('animate.seed.placeholder')}
            value={seedText}
            onChange={setSeedText}
          />

          <div className={frame.foot}>
            <GenerateButton
              label={generateLabel}
              counted={countedLabel}
              disabled={submitting || !complete(draft.text()) || anyUploading}
              onClick={() => void submit()}
              height={48}
            />
          </div>
        </>
      )}

      <SlotGalleryPicker
        slot={slots.first}
        title="Select First Frame"
        selectedFilename={slots.first.value?.filename}
        emptyMessage="No images generated yet."
      />
      <SlotGalleryPicker
        slot={slots.last}
        title="Select Last Frame"
        selectedFilename={slots.last.value?.filename}
        emptyMessage="No images generated yet."
      />
      <SlotGalleryPicker
        slot={slots.audio}
        title="Select Audio"
        selectedFilename={slots.audio.value?.fromGallery ? slots.audio.value.name : undefined}
        emptyMessage="No audio generated yet. Use Sound Studio to create music, voice, or sound effects."
      />
      <SlotGalleryPicker
        slot={slots.video}
        title="Select Source Video"
        selectedFilename={slots.video.value?.filename}
        emptyMessage="No videos generated yet."
      />
      <SlotGalleryPicker slot={slots.reference} title="Select Reference Image" emptyMessage="No images generated yet." />
    </div>
  );
}
