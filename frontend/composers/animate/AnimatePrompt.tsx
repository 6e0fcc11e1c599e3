// The Animate prompt: builder blocks or free text, with the hints under it.
import type { KeyboardEvent } from 'react';
import { useDraft } from '../../shell/stores';
import { buildAnimatePrompt, defaultAnimateBlocks, type PromptBlock } from '../prompt/promptBlocks';
import { controls } from '../../widgets';
import { AnimatePromptBuilder } from './AnimatePromptBuilder';
import { REFERENCE_ADVICE } from './AnimateGuide';
import type { PipelineConfig } from './pipelines';
import styles from './AnimatePanel.module.css';

/** The prompt being written; the builder counts only where the pipeline offers it. */
export function usePromptDraft(pipeline: PipelineConfig) {
  const [freeText, setFreeText] = useDraft('animate.freeText', '');
  const [builderMode, setBuilderMode] = useDraft('animate.builderMode', false);
  const [blocks, setBlocks] = useDraft<PromptBlock[]>('animate.blocks', defaultAnimateBlocks);
  const useBuilder = builderMode && !pipeline.editSources;
  return {
    freeText,
    setFreeText,
    builderMode,
    setBuilderMode,
    blocks,
    setBlocks,
    useBuilder,
    /** The prompt to send; the builder hands its blocks in when it submits itself. */
    text: (built?: PromptBlock[]) => (useBuilder ? buildAnimatePrompt(built ?? blocks) : freeText.trim()),
    reset() {
      setFreeText('');
      setBlocks(defaultAnimateBlocks());
    },
  };
}

export type PromptDraft = ReturnType<typeof usePromptDraft>;

export interface AnimatePromptProps {
  pipeline: PipelineConfig;
  draft: PromptDraft;
  cameraMovement: string;
  onKeyDown: (e: KeyboardEvent<HTMLElement>) => void;
  onSubmit: (blocks?: PromptBlock[]) => void;
}

export function AnimatePrompt({ pipeline, draft, cameraMovement, onKeyDown, onSubmit }: AnimatePromptProps) {
  const mode = (builder: boolean) => (draft.builderMode === builder ? `${controls.small} ${controls.active}` : controls.small);
  return (
    <>
      {!pipeline.editSources && (
        <div className={controls.buttons}>
          <button type="button" className={mode(true)} onClick={() => draft.setBuilderMode(true)}>
            Builder
          </button>
          <button type="button" className={mode(false)} onClick={() => draft.setBuilderMode(false)}>
            Freeform
          </button>
        </div>
      )}

      {draft.useBuilder ? (
        <AnimatePromptBuilder
          blocks={draft.blocks}
          onChange={draft.setBlocks}
          cameraMovement={cameraMovement}
          onKeyDown={onKeyDown}
          onSubmit={onSubmit}
        />
      ) : (
        <textarea
          className={styles.textarea}
          rows={4}
          aria-label="Video prompt"
          data-prompt-field=""
          placeholder={pipeline.placeholder}
          value={draft.freeText}
          onChange={(e) => draft.setFreeText(e.target.value)}
          onKeyDown={onKeyDown}
        />
      )}

      {pipeline.editSources && (
        <div className={styles.hintRow}>
          <span className={styles.info} tabIndex={0} aria-label="Reference image advice">
            i<span className={styles.advice}>{REFERENCE_ADVICE}</span>
          </span>
          <span className={styles.hint}>Describe what to change in the video.</span>
        </div>
      )}
      {pipeline.frames && (
        <p className={styles.hint}>
          {draft.useBuilder
            ? 'Optional. Fill in the blocks you need, leave others empty.'
            : 'Optional. Leave empty to auto-generate from the source image.'}
        </p>
      )}
    </>
  );
}
