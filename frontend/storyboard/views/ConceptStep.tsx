import { useEffect, useRef } from 'react';
import { Toggle } from '../../widgets';
import { CONCEPT_MAX_LENGTH, conceptGate } from '../model/inputRules';
import type { ImageModelKey } from '../model/records';
import { ChipRow } from './ChipRow';
import { STORYBOARD_IMAGE_MODELS, STORYBOARD_MEDIUMS } from './options';
import styles from './StoryboardView.module.css';

export interface ConceptStepProps {
  value: string;
  onChange: (text: string) => void;
  onSubmit: () => void;
  skipCharacters: boolean;
  onSkipCharactersChange: (flag: boolean) => void;
  imageModel: ImageModelKey;
  onImageModelChange: (key: ImageModelKey) => void;
  medium: string;
  onMediumChange: (key: string) => void;
}

export function MediumAndModel(p: Pick<ConceptStepProps, 'imageModel' | 'onImageModelChange' | 'medium' | 'onMediumChange'>) {
  return (
    <>
      <ChipRow label="Medium" options={STORYBOARD_MEDIUMS} value={p.medium} onChange={p.onMediumChange} />
      <ChipRow label="Image Model" options={STORYBOARD_IMAGE_MODELS} value={p.imageModel} onChange={p.onImageModelChange} />
    </>
  );
}

export function ConceptStep(p: ConceptStepProps) {
  const area = useRef<HTMLTextAreaElement>(null);
  useEffect(() => area.current?.focus(), []);
  const gate = conceptGate(p.value, p.skipCharacters, p.imageModel);
  return (
    <div className={styles.section}>
      <h2 className={styles.heading}>What's your vision?</h2>
      <textarea
        ref={area}
        className={styles.textarea}
        maxLength={CONCEPT_MAX_LENGTH}
        value={p.value}
        placeholder="Describe your concept... A short film about a musician who discovers their instrument can manipulate time. A product showcase for a luxury watch. An animated story about a fox learning to fly."
        onChange={(e) => p.onChange(e.target.value)}
      />
      <MediumAndModel {...p} />
      <Toggle label="No characters" checked={p.skipCharacters} onChange={p.onSkipCharactersChange} />
      {gate.needsKlein && <div className={styles.warning}>Characters require Flux.2 - Klein (9B). Please select it to continue.</div>}
      {!p.skipCharacters && p.imageModel === 'klein-9b' && (
        <div className={styles.muted}>Characters need Flux.2 - Klein (9B), so it is chosen.</div>
      )}
      <div className={styles.footer}>
        <span className={styles.muted}>
          {p.value.length} / {CONCEPT_MAX_LENGTH}
        </span>
        <button type="button" className={styles.primary} disabled={!gate.canContinue} onClick={p.onSubmit}>
          Continue
        </button>
      </div>
    </div>
  );
}
