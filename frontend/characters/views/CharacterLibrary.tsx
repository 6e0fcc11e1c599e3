import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { useDialogBox } from '../../shell/dialogs';
import { ToastLaneFrame } from '../../shell/feedback';
import { useI18n } from '../../shell/i18n';
import { useCharacterStore } from '../characterStore';
import { CharacterCard } from './CharacterCard';
import { CharacterForm } from './CharacterForm';
import styles from './CharacterLibrary.module.css';
import { SynopsisWizard, UploadReview } from './WizardViews';

export function DeleteCharacterDialog({ name, onConfirm, onCancel }: { name: string; onConfirm: () => void; onCancel: () => void }) {
  const { t } = useI18n();
  const dialogBox = useDialogBox<HTMLDivElement>();
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && onCancel();
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onCancel]);
  return (
    <div className={styles.backdrop} onClick={onCancel}>
      <div ref={dialogBox} className={styles.dialog} role="dialog" aria-label="Delete Character" onClick={(e) => e.stopPropagation()}>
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

/**
 * The library; inside a storyboard (`inOrbek`) it also picks the project's cast, runs the
 * synopsis wizard and shows the stage's `footer`.
 */
export function CharacterLibrary({ inOrbek = false, footer }: { inOrbek?: boolean; footer?: ReactNode }) {
  const characters = useCharacterStore((s) => s.characters);
  const selected = useCharacterStore((s) => s.selectedCharacters);
  const generating = useCharacterStore((s) => s.characterGenerating);
  const queue = useCharacterStore((s) => s.characterGenQueue);
  const editingRef = useCharacterStore((s) => s.characterEditingRef);
  const wizard = useCharacterStore((s) => s.characterWizard);
  const error = useCharacterStore((s) => s.error);
  const loading = useCharacterStore((s) => s.loading);
  const actions = useCharacterStore.getState();
  const [formOpen, setFormOpen] = useState(false);
  const [pendingDelete, setPendingDelete] = useState<{ id: string; name: string } | null>(null);

  // Both forms load the list on entry: another window or mode may have changed it.
  useEffect(() => {
    void useCharacterStore.getState().loadCharacters();
  }, []);

  const onDelete = useCallback(
    (id: string) =>
      setPendingDelete({ id, name: useCharacterStore.getState().characters.find((c) => c.character_id === id)?.name ?? 'Character' }),
    [],
  );
  const onGenerateRefs = useCallback((id: string) => void useCharacterStore.getState().generateCharacterRefs(id), []);
  const closeDelete = useCallback(() => setPendingDelete(null), []);

  // Until the server has the photo the form stays, so a failed upload keeps what was typed.
  if (wizard && wizard.uploadMode && wizard.phase !== 'done' && wizard.currentCharId)
    return <UploadReview key={`${wizard.phase}\u0000${wizard.vlmDescription ?? ''}`} wizard={wizard} />;
  if (inOrbek && wizard && !wizard.uploadMode && wizard.phase !== 'done') return <SynopsisWizard wizard={wizard} />;

  const library = (
    <div className={`${styles.library} ${inOrbek ? '' : styles.standalone}`}>
      <div className={styles.header}>
        <h2 className={styles.title}>{inOrbek ? 'Select Characters' : 'Characters'}</h2>
        <button type="button" className={styles.button} onClick={() => setFormOpen(!formOpen)}>
          {formOpen ? 'Cancel' : '+ New Character'}
        </button>
      </div>
      {error && (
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
      {footer}
      {loading && (
        <div className={styles.overlay} role="status">
          <div className={styles.spinner} />
          <div>{wizard?.uploadMode ? 'Uploading photo' : 'Creating character'}</div>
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
  // On its own the library is one scrolling list of cards; inside a storyboard the stage scrolls.
  return inOrbek ? library : <ToastLaneFrame>{library}</ToastLaneFrame>;
}
