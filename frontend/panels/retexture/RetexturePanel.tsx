import { useEffect, useState, type KeyboardEvent } from 'react';
import {
  controls,
  GalleryPicker,
  GenerateButton,
  takeSubmitKey,
  Toggle,
  TrimModal,
  TrimRow,
  useQueueActions,
  useQueueSubmit,
  useTrimmedVideo,
  UploadButton,
  useSeedField,
  panelLayout as frame,
} from '../../widgets';
import { fetchVeluntPresets } from '../../shell/api/client';
import { shownName } from '../../shell/api/uploadNames';
import type { VeluntPreset } from '../../shell/api/types';
import { showToast } from '../../shell/feedback';
import { useI18n } from '../../shell/i18n';
import { useQueueStore } from '../../shell/stores';
import { InfoBadge } from './InfoBadge';
import { colourDefaults, type ColourMap } from './model/colour';
import { buildEditBody, buildPresetBody, canSubmit, initialSelection, retextureFpsOptions, type RetextureMode } from './model/retextureJob';
import { PresetStyle } from './PresetStyle';
import { ReferenceImage, type Reference } from './ReferenceImage';
import { RetextureGuide } from './RetextureGuide';
import { useRetextureHandOver } from './useRetextureHandOver';
import styles from './RetexturePanel.module.css';

const EDIT_ADVICE = [
  'The model cannot read the style from a reference image: the instruction must describe the reference’s style in words.',
  'For a painting: "Impressionist oil painting with soft dappled light, visible brushstrokes, and a warm pastel palette".',
  'For a neon scene: "Dark cyberpunk city with neon pink and blue lighting, rain-slicked streets, and lens flares".',
  'The model needs you to spell out the style — it can’t read the reference on its own.',
];

/** The composer of the mode "velunt": restyle a video with a preset, or edit it by instruction. */
export function RetexturePanel() {
  const { t } = useI18n();
  const outputs = useQueueStore((s) => s.outputs);
  const { submitVelunt, submitLofteEdit } = useQueueActions();
  const { submitting, run } = useQueueSubmit();
  const source = useTrimmedVideo();
  useRetextureHandOver(source);

  const [mode, setMode] = useState<RetextureMode>('preset');
  const [pickerOpen, setPickerOpen] = useState(false);
  const [presets, setPresets] = useState<VeluntPreset[]>([]);
  const [categories, setCategories] = useState<string[]>([]);
  const [category, setCategory] = useState('');
  const [presetKey, setPresetKey] = useState('');
  const [colours, setColours] = useState<ColourMap>({});
  const [outputFps, setOutputFps] = useState(12);
  const [lockSeed, setLockSeed] = useState(true);
  const [seedText, setSeedText] = useState('42');
  const seed = useSeedField(seedText, setSeedText);
  const [prompt, setPrompt] = useState('');
  const [enhancePrompt, setEnhancePrompt] = useState(false);
  const [reference, setReference] = useState<Reference | null>(null);

  useEffect(() => {
    let live = true;
    fetchVeluntPresets().then(
      (answer) => {
        if (!live) return;
        const first = initialSelection(answer.presets, answer.categories);
        setPresets(answer.presets);
        setCategories(answer.categories);
        setCategory(first.category);
        setPresetKey(first.presetKey);
      },
      () => live && showToast('Failed to load Retexture presets', 'error'),
    );
    return () => {
      live = false;
    };
  }, []);

  const preset = presets.find((p) => p.key === presetKey);
  const ready = canSubmit(mode, source.path, presetKey, prompt) && !submitting;

  const submit = () => {
    if (!ready) return;
    return run(async () => {
      if (mode === 'ai_edit') {
        await submitLofteEdit(
          buildEditBody({
            videoPath: source.path,
            instruction: prompt,
            referencePath: reference?.path ?? '',
            trim: source.trim,
            lockSeed,
            seedText,
          }),
        );
        showToast('Contextual Edit job queued', 'success');
      } else {
        await submitVelunt(
          buildPresetBody({
            videoPath: source.path,
            preset,
            colours,
            outputFps,
            trim: source.trim,
            prompt,
            enhancePrompt,
            lockSeed,
            seedText,
          }),
        );
        showToast('Retexture job queued', 'success');
      }
    });
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (takeSubmitKey(e)) void submit();
  };

  const label = submitting ? 'Generating...' : t('retexture.generate');
  const countedLabel = submitting ? undefined : (badge: string) => `${t('retexture.generate')} · ${badge} queued`;
  const { dialog } = source.trimDialog;

  return (
    <div className={frame.panel} data-testid="retexture-panel">
      <RetextureGuide />
      <div className={frame.segmented} role="tablist">
        {(['preset', 'ai_edit'] as const).map((m) => (
          <button
            type="button"
            key={m}
            role="tab"
            aria-selected={mode === m}
            className={mode === m ? `${frame.segment} ${frame.segmentOn}` : frame.segment}
            onClick={() => setMode(m)}
          >
            {m === 'preset' ? 'Preset Style' : 'Contextual Edit'}
          </button>
        ))}
      </div>

      <div className={frame.block}>
        <span className={controls.heading}>Source Video</span>
        <div className={controls.buttons}>
          <button type="button" className={controls.small} onClick={() => setPickerOpen(true)}>
            From Gallery
          </button>
          <UploadButton accept="video/*" uploading={source.uploading} onFile={(f) => void source.uploadFile(f)} testId="retexture-file" />
        </div>
        {source.target && (
          <>
            <span className={styles.hint} data-testid="retexture-source">
              {shownName(source.target.name)}
            </span>
            <TrimRow trim={source.trim} onEdit={() => void source.openTrim()} />
          </>
        )}
      </div>

      {mode === 'preset' && (
        <PresetStyle
          presets={presets}
          categories={categories}
          category={category}
          presetKey={presetKey}
          colours={colours}
          onCategory={setCategory}
          onPreset={(p) => {
            setPresetKey(p.key);
            setColours(colourDefaults(p));
          }}
          onColour={(name, text) => setColours((c) => ({ ...c, [name]: text }))}
        />
      )}

      <div className={frame.block}>
        <div className={frame.spread}>
          <span className={controls.heading}>{mode === 'ai_edit' ? 'Instruction' : 'Prompt'}</span>
          {mode === 'preset' ? (
            <InfoBadge active={!!preset?.prompt_sample} label="Prompt sample">
              {preset?.prompt_sample ? (
                <>
                  <span>{preset.prompt_sample}</span>
                  <button type="button" className={controls.small} onClick={() => setPrompt(preset.prompt_sample ?? '')}>
                    Use
                  </button>
                </>
              ) : (
                <span>This preset has no sample prompt.</span>
              )}
            </InfoBadge>
          ) : (
            <InfoBadge active label="Instruction help">
              {EDIT_ADVICE.map((line) => (
                <span key={line}>{line}</span>
              ))}
            </InfoBadge>
          )}
        </div>
        <textarea
          className={styles.textarea}
          rows={3}
          aria-label={mode === 'ai_edit' ? 'Instruction' : 'Prompt'}
          placeholder={
            mode === 'ai_edit' ? 'Describe what to change (e.g. "Remove the person in the background")...' : 'Optional style guidance...'
          }
          value={prompt}
          onChange={(e) => setPrompt(e.target.value)}
          onKeyDown={onKeyDown}
        />
        {mode === 'preset' && <Toggle label="Enhance prompt" checked={enhancePrompt} onChange={setEnhancePrompt} />}
      </div>

      {mode === 'ai_edit' && <ReferenceImage value={reference} onChange={setReference} />}

      {mode === 'preset' && (
        <div className={frame.block}>
          <span className={controls.heading}>Output FPS</span>
          <div className={controls.buttons}>
            {retextureFpsOptions.map((fps) => (
              <button
                type="button"
                key={fps}
                aria-pressed={fps === outputFps}
                className={fps === outputFps ? `${controls.small} ${controls.active}` : controls.small}
                onClick={() => setOutputFps(fps)}
              >
                {fps}
              </button>
            ))}
          </div>
          <label className={frame.row}>
            <input type="checkbox" checked={lockSeed} onChange={(e) => setLockSeed(e.target.checked)} />
            <span className={styles.hint}>Lock seed</span>
            {lockSeed ? (
              <input {...seed.input} className={styles.input} aria-label="Seed" />
            ) : (
              <span className={styles.hint}>varies per frame</span>
            )}
          </label>
          {lockSeed && seed.note && (
            <span className={controls.note} role="status">
              {seed.note}
            </span>
          )}
        </div>
      )}

      <div className={frame.foot}>
        <GenerateButton label={label} counted={countedLabel} disabled={!ready} onClick={() => void submit()} height={44} />
      </div>

      <GalleryPicker
        open={pickerOpen}
        title="Select Video"
        items={outputs.filter((o) => o.type === 'video')}
        mediaType="video"
        selectedFilename={source.kind === 'gallery' ? source.galleryName : null}
        emptyMessage="No videos in gallery yet"
        onSelect={(item) => source.press(item.filename)}
        onClose={() => setPickerOpen(false)}
      />
      <TrimModal
        open={dialog.open}
        videoDuration={dialog.duration}
        videoUrl={dialog.url}
        onConfirm={source.confirmTrim}
        onCancel={source.trimDialog.close}
      />
    </div>
  );
}
