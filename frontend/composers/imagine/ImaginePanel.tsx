import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import type { ReusePayload, StyleEntry } from '../../shell/api/types';
import { showToast } from '../../shell/feedback';
import { useI18n } from '../../shell/i18n';
import { useDraft, useQueueStore, useSettingsStore, useUiStore } from '../../shell/stores';
import { useCharacterStore, type Character } from '../../characters';
import { CharacterStrip } from './CharacterStrip';
import { deselectCharacter, MAX_SELECTED_CHARACTERS, reconcileWithPills, selectCharacter } from '../prompt/characterMentions';
import { cameraAngles, imageAspectRatios } from '../composerOptions';
import { FreePromptEditor, type FreePromptEditorHandle } from '../prompt/FreePromptEditor';
import { GenerateButton, panelLayout as frame } from '../../widgets';
import { ImagineGuide } from './ImagineGuide';
import { buildImageJob, keptStyleKey } from './imagineJob';
import { ImaginePromptBuilder } from './ImaginePromptBuilder';
import { buildImaginePrompt, defaultImagineBlocks, setFirstOfKind, type PromptBlock } from '../prompt/promptBlocks';
import { RatioSlider } from '../controls/RatioSlider';
import { SeedRow } from '../controls/SeedRow';
import { StylePicker } from './StylePicker';
import { Toggle } from '../../widgets';
import { takeSubmitKey } from '../../widgets';
import { useQueueActions } from '../../widgets';
import { useQueueSubmit } from '../../widgets';
import { useReusePayload } from '../useReusePayload';
import { controls } from '../../widgets';
import styles from './ImaginePanel.module.css';

const RATIO_TICKS = ['9:21', '1:1', '21:9'];
const MIDDLE_RATIO = 4;

function triggerWords(style: StyleEntry | undefined): string[] {
  const words = style?.trigger_words;
  if (!words) return [];
  return (Array.isArray(words) ? words : words.split(',')).map((w) => w.trim()).filter(Boolean);
}

function styleSample(style: StyleEntry | undefined): string | null {
  if (!style || style.key === 'default' || style.key === 'klein_default') return null;
  return style.prompt_sample || null;
}

/** The composer of the mode "image". */
export function ImaginePanel() {
  const { t } = useI18n();
  const styleList = useQueueStore((s) => s.styles);
  const styleCategories = useQueueStore((s) => s.styleCategories);
  const imageModels = useQueueStore((s) => s.imageModels);
  const refreshStyles = useQueueStore((s) => s.refreshStyles);
  const enhancePrompt = useSettingsStore((s) => s.enhancePrompt);
  const setEnhancePrompt = useSettingsStore((s) => s.setEnhancePrompt);
  const language = useSettingsStore((s) => s.language);
  const defaultStyle = useSettingsStore((s) => s.defaultStyle);
  const defaultAspectRatio = useSettingsStore((s) => s.defaultAspectRatio);
  const imageModel = useSettingsStore((s) => s.imageModel);
  const setImageModel = useSettingsStore((s) => s.setImageModel);
  const appReady = useUiStore((s) => s.appReady);
  const characters = useCharacterStore((s) => s.characters);
  const loadCharacters = useCharacterStore((s) => s.loadCharacters);
  const { submitImage } = useQueueActions();
  const { submitting, busy, run } = useQueueSubmit();

  // The draft outlives the panel; only a finished submit clears the prompt.
  const [builderMode, setBuilderMode] = useDraft('imagine.builderMode', false);
  const [blocks, setBlocks] = useDraft<PromptBlock[]>('imagine.blocks', defaultImagineBlocks);
  const [freeText, setFreeText] = useDraft('imagine.freeText', '');
  const [chosenStyle, setChosenStyle] = useDraft('imagine.style', defaultStyle);
  const [aspectRatio, setAspectRatio] = useDraft('imagine.aspectRatio', defaultAspectRatio);
  const [seedText, setSeedText] = useDraft('imagine.seed', '');
  const [chosenAngle, setCameraAngle] = useDraft('imagine.cameraAngle', 'default');
  const [category, setCategory] = useDraft('imagine.styleCategory', 'all');
  const [hintDismissed, setHintDismissed] = useState(false);
  const [selected, setSelected] = useState<Character[]>([]);
  const editorRef = useRef<FreePromptEditorHandle>(null);

  const styleKey = keptStyleKey(styleList, chosenStyle, imageModel);
  // "Auto" exists only while enhancement is on.
  const cameraAngle = !enhancePrompt && chosenAngle === '' ? 'default' : chosenAngle;
  const prompt = builderMode ? buildImaginePrompt(blocks) : freeText.trim();
  const chosenStyleEntry = styleList.find((s) => s.key === styleKey);
  const sample = styleSample(chosenStyleEntry);
  const words = triggerWords(chosenStyleEntry);

  // Lists load at mount and again once the server is ready (the panel may mount under the splash).
  useEffect(() => {
    void refreshStyles(useSettingsStore.getState().imageModel).catch(() => undefined);
    void loadCharacters();
  }, [appReady, refreshStyles, loadCharacters]);

  // The editor starts empty; a draft left behind comes back as plain text.
  const restoredText = useRef(freeText);
  useEffect(() => {
    if (restoredText.current) editorRef.current?.setText(restoredText.current);
  }, []);

  const builderModeRef = useRef(builderMode);
  useEffect(() => {
    builderModeRef.current = builderMode;
  }, [builderMode]);

  const takeReuse = useCallback(
    (payload: ReusePayload | null) => {
      if (!payload || payload.mode !== 'image') return;
      if (builderModeRef.current) {
        setBlocks(setFirstOfKind(defaultImagineBlocks(), 'subject', payload.prompt));
      } else {
        editorRef.current?.setText(payload.prompt);
      }
      if (payload.style) setChosenStyle(payload.style);
      if (payload.aspect_ratio) setAspectRatio(payload.aspect_ratio);
      setCameraAngle('default');
      useUiStore.getState().setReusePayload(null);
    },
    [setBlocks, setChosenStyle, setAspectRatio, setCameraAngle],
  );
  useReusePayload(takeReuse);

  const changeModel = (key: string) => {
    setImageModel(key);
    setCategory('all');
    setChosenStyle(key.startsWith('klein') ? 'klein_default' : useSettingsStore.getState().defaultStyle);
    void refreshStyles(key).catch(() => undefined);
  };

  const submit = async (builtBlocks?: PromptBlock[]) => {
    const text = builderMode ? buildImaginePrompt(builtBlocks ?? blocks) : freeText.trim();
    if (!text || busy()) return;
    if (selected.length > 0 && imageModel === 'z-image') {
      showToast('Character references require Klein. Switched to Flux.2 - Klein (9B).', 'warning');
      changeModel('klein-9b');
      return;
    }
    await run(async () => {
      await submitImage(
        buildImageJob({
          prompt: text,
          styleKey,
          aspectRatio,
          seedText,
          cameraAngle,
          model: imageModel,
          characterIds: selected.map((c) => c.character_id),
        }),
      );
      setBlocks(defaultImagineBlocks());
      editorRef.current?.setText('');
      setFreeText('');
      setSelected([]);
      showToast('Added to queue', 'success');
    });
  };

  const onKeyDown = (e: KeyboardEvent<HTMLElement>) => {
    if (takeSubmitKey(e)) void submit();
  };

  const onCardClick = (c: Character) => {
    if (selected.some((s) => s.character_id === c.character_id)) {
      if (!builderMode) editorRef.current?.removeFirstPill(c.character_id);
      setSelected((sel) => deselectCharacter(sel, c.character_id));
      return;
    }
    if (selected.length >= MAX_SELECTED_CHARACTERS) return;
    if (!builderMode) editorRef.current?.appendCharacter(c);
    setSelected((sel) => selectCharacter(sel, c));
  };

  const onMention = useCallback((c: Character) => setSelected((sel) => selectCharacter(sel, c)), []);
  const onPillsRemoved = useCallback(
    (removed: string[], remaining: string[]) => setSelected((sel) => reconcileWithPills(sel, removed, remaining)),
    [],
  );

  const toggleEnhance = (on: boolean) => {
    setEnhancePrompt(on);
    if (!on && chosenAngle === '') setCameraAngle('default');
  };

  const generateLabel = submitting ? `${t('common.generate')}...` : t('imagine.generate');
  const countedLabel = submitting ? undefined : (badge: string) => `${t('imagine.generate')} · ${badge}`;

  return (
    <div className={styles.panel} data-testid="imagine-panel">
      <ImagineGuide />

      {imageModels.length > 1 && (
        <select className={controls.select} aria-label="Image model" value={imageModel} onChange={(e) => changeModel(e.target.value)}>
          {imageModels.map((m) => (
            <option key={m.key} value={m.key}>
              {m.name}
            </option>
          ))}
        </select>
      )}

      <div className={styles.modeRow}>
        <button
          type="button"
          className={builderMode ? `${controls.small} ${controls.active}` : controls.small}
          onClick={() => setBuilderMode(true)}
        >
          {t('imagine.prompt.builder')}
        </button>
        <button
          type="button"
          className={!builderMode ? `${controls.small} ${controls.active}` : controls.small}
          onClick={() => setBuilderMode(false)}
        >
          {t('imagine.prompt.freeform')}
        </button>
      </div>

      {builderMode && (
        <ImaginePromptBuilder
          blocks={blocks}
          onChange={setBlocks}
          styleKey={styleKey}
          cameraAngle={cameraAngle}
          onKeyDown={onKeyDown}
          onSubmit={(b) => void submit(b)}
        />
      )}
      {/* Stays mounted in builder mode so its text and pills survive the switch. */}
      <FreePromptEditor
        ref={editorRef}
        hidden={builderMode}
        characters={characters}
        placeholder={t('imagine.prompt.placeholder')}
        onTextChange={setFreeText}
        onMention={onMention}
        onPillsRemoved={onPillsRemoved}
        onSubmit={() => void submit()}
      />

      {imageModel === 'z-image' && language !== 'en' && !hintDismissed && (
        <div className={styles.translation}>
          <span>{t('imagine.translationChip')}</span>
          <button type="button" aria-label="Dismiss" onClick={() => setHintDismissed(true)}>
            ×
          </button>
        </div>
      )}

      <div className={styles.sampleRow}>
        <span
          className={sample || words.length > 0 ? `${styles.info} ${styles.infoOn}` : styles.info}
          tabIndex={0}
          aria-label="Style sample"
        >
          i
          {(sample || words.length > 0) && (
            <span className={styles.sampleBox}>
              {words.length > 0 && (
                <>
                  <span className={styles.sampleLabel}>Trigger words</span>
                  <span className={styles.words}>
                    {words.map((w) => (
                      <span key={w} className={styles.word}>
                        {w}
                      </span>
                    ))}
                  </span>
                </>
              )}
              {sample && (
                <>
                  <em className={styles.sampleText}>{sample}</em>
                  <button type="button" className={styles.use} onClick={() => setBlocks((b) => setFirstOfKind(b, 'subject', sample))}>
                    Use
                  </button>
                </>
              )}
            </span>
          )}
        </span>
      </div>

      {characters.length > 0 && (
        <CharacterStrip
          heading={t('imagine.characters')}
          characters={characters}
          selectedIds={selected.map((c) => c.character_id)}
          onCardClick={onCardClick}
        />
      )}

      <Toggle checked={enhancePrompt} onChange={toggleEnhance} label={t('settings.promptEnhance')} />

      <span className={`${controls.heading} ${styles.spaced}`}>{t('imagine.cameraAngle')}</span>
      <div className={controls.chips} role="group" aria-label={t('imagine.cameraAngle')}>
        {cameraAngles
          .filter((a) => enhancePrompt || a.value !== '')
          .map((a) => (
            <button
              type="button"
              key={a.label}
              className={a.value === cameraAngle ? `${controls.small} ${controls.active}` : controls.small}
              aria-pressed={a.value === cameraAngle}
              onClick={() => setCameraAngle(a.value)}
            >
              {a.label}
            </button>
          ))}
      </div>

      <StylePicker
        styles={styleList}
        categories={styleCategories}
        category={category}
        onCategoryChange={setCategory}
        model={imageModel}
        value={styleKey}
        onChange={setChosenStyle}
        onStrengthSaved={() => void refreshStyles(imageModel).catch(() => undefined)}
      />

      <span className={`${controls.heading} ${styles.spaced}`}>{t('imagine.aspectRatio')}</span>
      <RatioSlider
        ratios={imageAspectRatios}
        value={aspectRatio}
        onChange={setAspectRatio}
        fallbackIndex={MIDDLE_RATIO}
        ticks={RATIO_TICKS}
      />

      <SeedRow
        label={t('imagine.seed')}
        placeholder={t('imagine.seed.placeholder')}
        randomLabel={t('common.random')}
        value={seedText}
        onChange={setSeedText}
      />

      <div className={frame.foot}>
        <GenerateButton
          label={generateLabel}
          counted={countedLabel}
          disabled={!prompt || submitting}
          onClick={() => void submit()}
          height={44}
        />
      </div>
    </div>
  );
}
