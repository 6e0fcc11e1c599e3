import { useState } from 'react';
import { resolveServerUrl } from '../../shell/api/config';
import { CHARACTER_DESCRIPTION_MAX, type CharacterWizardState } from '../records';
import { REFERENCE_ANGLE_LABELS, REFERENCE_ANGLES } from '../model/references';
import { isLastEntry, reviewActions, wizardEntry } from '../model/wizard';
import { useCharacterStore } from '../characterStore';
import styles from './CharacterLibrary.module.css';

const Spinner = ({ text }: { text: string }) => (
  <div className={styles.row}>
    <div className={styles.spinner} />
    <span>{text}</span>
  </div>
);

export function UploadReview({ wizard }: { wizard: CharacterWizardState }) {
  const character = useCharacterStore((s) => s.characters.find((c) => c.character_id === wizard.currentCharId));
  const approve = useCharacterStore((s) => s.wizardApproveDescription);
  const reanalyze = useCharacterStore((s) => s.wizardRegenerateDescription);
  const close = useCharacterStore((s) => s.closeWizard);
  // The library keys this view by phase and description, so each new description refills it.
  const [text, setText] = useState(wizard.vlmDescription ?? '');
  const ref = character?.references?.find((r) => r.type === (wizard.uploadAngleType ?? 'front'));
  return (
    <div className={styles.wizard} data-wizard="upload">
      <h3 className={styles.title}>{character?.name ?? 'Upload Character'}</h3>
      {wizard.phase === 'upload-captioning' ? (
        <Spinner text="Analyzing character appearance..." />
      ) : (
        <>
          {ref && <img className={styles.wizardImage} src={resolveServerUrl(ref.url)} alt={wizard.uploadAngleType} />}
          <label className={styles.label} style={{ width: '100%', maxWidth: 600 }}>
            Visual Description (auto-generated, editable)
            <textarea
              className={styles.area}
              rows={6}
              maxLength={CHARACTER_DESCRIPTION_MAX}
              value={text}
              onChange={(e) => setText(e.target.value)}
            />
          </label>
          <div className={styles.row}>
            <button type="button" className={styles.button} onClick={() => void reanalyze()}>
              Re-analyze
            </button>
            <button type="button" className={styles.primary} disabled={!text.trim()} onClick={() => void approve(text)}>
              Approve &amp; Generate Angles
            </button>
            <button type="button" className={styles.button} onClick={close}>
              Cancel
            </button>
          </div>
        </>
      )}
    </div>
  );
}

export function SynopsisWizard({ wizard }: { wizard: CharacterWizardState }) {
  const character = useCharacterStore((s) => s.characters.find((c) => c.character_id === wizard.currentCharId));
  const s = useCharacterStore.getState();
  const entry = wizardEntry(wizard);
  const front = character?.references?.find((r) => r.type === 'front');
  const actions = reviewActions(wizard, !!front);
  const button = (action: (typeof actions)[number]) => {
    switch (action) {
      case 'retry':
        return (
          <button key="retry" type="button" className={styles.primary} onClick={() => void s.wizardRetry()}>
            Retry
          </button>
        );
      case 'skip':
        return (
          <button key="skip" type="button" className={styles.button} onClick={() => void s.wizardSkip()}>
            Skip
          </button>
        );
      case 'regenerate':
        return wizard.phase === 'review-front' ? (
          <button key="regen" type="button" className={styles.button} onClick={() => void s.wizardRegenerateFront()}>
            Regenerate
          </button>
        ) : (
          <button key="regen" type="button" className={styles.button} onClick={() => void s.wizardRegenerateAngles()}>
            Regenerate Angles
          </button>
        );
      case 'approve':
        return wizard.phase === 'review-front' ? (
          <button key="approve" type="button" className={styles.primary} onClick={() => void s.wizardApproveFront()}>
            Approve &amp; Generate Angles
          </button>
        ) : (
          <button key="approve" type="button" className={styles.primary} onClick={() => void s.wizardApproveCharacter()}>
            {isLastEntry(wizard) ? 'Approve & Finish' : 'Approve & Next Character'}
          </button>
        );
    }
  };
  return (
    <div className={styles.wizard} data-wizard="synopsis">
      <span className={styles.muted}>
        Character {wizard.currentIndex + 1} of {wizard.queue.length}
      </span>
      <h3 className={styles.title}>{entry?.name || 'Character'}</h3>
      {entry?.visual_description && <p className={styles.muted}>{entry.visual_description}</p>}
      {wizard.phase === 'generating-front' && <Spinner text="Generating front reference..." />}
      {wizard.phase === 'review-front' && front && <img className={styles.wizardImage} src={resolveServerUrl(front.url)} alt="front" />}
      {wizard.phase === 'generating-angles' && (
        <>
          {front && <img className={styles.wizardImage} src={resolveServerUrl(front.url)} alt="front" />}
          <Spinner text="Generating 4 angle variations..." />
        </>
      )}
      {wizard.phase === 'review-full' && (
        <div className={styles.wizardSlots}>
          {REFERENCE_ANGLES.map((a) => {
            const r = character?.references?.find((x) => x.type === a);
            return (
              <div key={a} className={styles.slot}>
                {r && <img src={resolveServerUrl(r.url)} alt={a} />}
                <span className={styles.slotLabel}>{REFERENCE_ANGLE_LABELS[a]}</span>
              </div>
            );
          })}
        </div>
      )}
      {actions.length > 0 && <div className={styles.row}>{actions.map(button)}</div>}
    </div>
  );
}
