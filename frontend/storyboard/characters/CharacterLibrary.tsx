import { useCallback, useEffect, useState } from 'react';
import { useI18n } from '../../shell/i18n';
import { offersCharacterFooter } from '../model/stages';
import { useStoryboardStore } from '../storyboardStore';
import { CharacterCard } from './CharacterCard';
import { CharacterForm } from './CharacterForm';
import styles from './CharacterLibrary.module.css';
import { SynopsisWizard, UploadReview } from './WizardViews';

export function DeleteCharacterDialog({ name, onConfirm, onCancel }: { name: string; onConfirm: () => void; onCancel: () => void }) {
  const { t } = useI18n();
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && onCancel();
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onCancel]);
  return (
    <div className={styles.backdrop} onClick={onCancel}>
      <div className={styles.dialog} role="dialog" aria-label="Delete Character" onClick={(e) => e.stopPropagation()}>
        <strong>Delete Character</strong>
        <span>Delete “{name}”? This will remove the character and all reference images. This action cannot be undone.</span>
        <div className={styles.row}>
          <button type="button" className={styles.button} onClick={onCancel}>
            {t('common.cancel')}
          </button>
          <button type="button" className={styles.primary} onClick={onConfirm}>
            {t('common.delete')}
          </button>
        </div>
      </div>
    </div>
  );
}

export function CharacterLibrary({ inOrbek = false }: { inOrbek?: boolean }) {
  const characters = useStoryboardStore((s) => s.characters);
  const selected = useStoryboardStore((s) => s.selectedCharacters);
  const generating = useStoryboardStore((s) => s.characterGenerating);
  const queue = useStoryboardStore((s) => s.characterGenQueue);
  const editingRef = useStoryboardStore((s) => s.characterEditingRef);
  const wizard = useStoryboardStore((s) => s.characterWizard);
  const error = useStoryboardStore((s) => s.error);
  const mode = useStoryboardStore((s) => s.currentProject?.mode ?? null);
  const hasSynopsis = useStoryboardStore((s) => !!s.selectedSynopsis);
  const actions = useStoryboardStore.getState();
  const [formOpen, setFormOpen] = useState(false);
  const [pendingDelete, setPendingDelete] = useState<{ id: string; name: string } | null>(null);

  // Both forms load the list on entry: it may have been emptied by "Back to projects".
  useEffect(() => {
    void useStoryboardStore.getState().loadCharacters();
  }, []);

  const onDelete = useCallback(
    (id: string) =>
      setPendingDelete({ id, name: useStoryboardStore.getState().characters.find((c) => c.character_id === id)?.name ?? 'Character' }),
    [],
  );
  const onGenerateRefs = useCallback((id: string) => void useStoryboardStore.getState().generateCharacterRefs(id), []);
  const closeDelete = useCallback(() => setPendingDelete(null), []);

  if (wizard && wizard.uploadMode && wizard.phase !== 'done')
    return <UploadReview key={`${wizard.phase}\u0000${wizard.vlmDescription ?? ''}`} wizard={wizard} />;
  if (inOrbek && wizard && !wizard.uploadMode && wizard.phase !== 'done') return <SynopsisWizard wizard={wizard} />;

  const n = selected.size;
  return (
    <div className={`${styles.library} ${inOrbek ? '' : styles.standalone}`}>
      <div className={styles.header}>
        <h2 className={styles.title}>{inOrbek ? 'Select Characters' : 'Characters'}</h2>
        <button type="button" className={styles.button} onClick={() => setFormOpen(!formOpen)}>
          {formOpen ? 'Cancel' : '+ New Character'}
        </button>
      </div>
      {/* The storyboard shows the error in its own line. */}
      {!inOrbek && error && (
        <div className={styles.error} role="alert">
          <span>{error}</span>
          <button type="button" aria-label="Dismiss" onClick={actions.clearError}>
            x
          </button>
        </div>
      )}
      {formOpen && <CharacterForm onDone={() => setFormOpen(false)} />}
      {characters.length === 0 && !formOpen && (
        <div className={styles.muted} style={{ textAlign: 'center', padding: 40 }}>
          <div>No characters yet</div>
          <div>
            Create a character with a detailed visual description, then generate reference images from multiple angles for consistent
            character appearance.
          </div>
        </div>
      )}
      <div className={styles.grid}>
        {characters.map((c) => (
          <CharacterCard
            key={c.character_id}
            character={c}
            isSelected={selected.has(c.character_id)}
            isGenerating={generating === c.character_id}
            isQueued={queue.includes(c.character_id)}
            editingRef={editingRef?.cid === c.character_id ? editingRef.shotNumber : null}
            inOrbek={inOrbek}
            onToggleSelect={actions.toggleCharacterSelection}
            onRename={actions.renameCharacter}
            onUpdateTags={actions.updateCharacterTags}
            onUpdateDescription={actions.updateCharacterDescription}
            onDelete={onDelete}
            onGenerateRefs={onGenerateRefs}
            onRegenerateRef={actions.regenerateCharacterRef}
            onEditRef={actions.editCharacterRef}
            onPropagateEdit={actions.propagateEdit}
          />
        ))}
      </div>
      {inOrbek && offersCharacterFooter(mode, hasSynopsis) && (
        <div className={styles.footer}>
          <span>
            {n} character{n === 1 ? '' : 's'} selected
          </span>
          <div className={styles.row}>
            <button type="button" className={styles.button} onClick={() => void actions.confirmCharacters()}>
              Skip — No Characters
            </button>
            <button type="button" className={styles.primary} onClick={() => void actions.confirmCharacters()}>
              Continue to Breakdown
            </button>
          </div>
        </div>
      )}
      {pendingDelete && (
        <DeleteCharacterDialog
          name={pendingDelete.name}
          onCancel={closeDelete}
          onConfirm={() => {
            void actions.deleteCharacter(pendingDelete.id);
            setPendingDelete(null);
          }}
        />
      )}
    </div>
  );
}
