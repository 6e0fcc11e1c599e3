import { useState } from 'react';
import { controls, panelLayout as frame } from '../../widgets';
import { deleteVoice, renameVoice } from '../../shell/api/client';
import { friendlyError, showToast } from '../../shell/feedback';
import { savedVoiceKind } from './model/voiceOptions';
import { useSoundStore } from './soundStore';
import styles from './SoundPanel.module.css';

/** "Your Voices": each saved voice with its rename and delete. */
export function SavedVoicesList() {
  const savedVoices = useSoundStore((s) => s.savedVoices);
  const [editing, setEditing] = useState<{ id: string; text: string } | null>(null);
  if (savedVoices.length === 0) return null;

  const rename = async () => {
    if (!editing || !editing.text.trim()) return;
    const { id, text } = editing;
    try {
      await renameVoice(id, text.trim());
      useSoundStore.getState().renameSavedVoice(id, text.trim());
      setEditing(null);
    } catch (err) {
      showToast(friendlyError(err, 'Rename'), 'error');
    }
  };
  const remove = async (id: string) => {
    try {
      await deleteVoice(id);
      useSoundStore.getState().removeSavedVoice(id);
      showToast('Voice deleted', 'success');
    } catch (err) {
      showToast(friendlyError(err, 'Delete'), 'error');
    }
  };

  return (
    <div className={frame.block} data-testid="saved-voices">
      <span className={controls.heading}>Your Voices</span>
      {savedVoices.map((v) =>
        editing?.id === v.id ? (
          <div key={v.id} className={styles.voiceRow}>
            <input
              className={styles.input}
              aria-label="Voice name"
              autoFocus
              value={editing.text}
              onChange={(e) => setEditing({ id: v.id, text: e.target.value })}
              onKeyDown={(e) => {
                if (e.key === 'Enter') void rename();
                if (e.key === 'Escape') {
                  e.stopPropagation();
                  setEditing(null);
                }
              }}
            />
            <button type="button" className={styles.small} onClick={() => void rename()}>
              Save
            </button>
            <button type="button" className={styles.small} onClick={() => setEditing(null)}>
              Cancel
            </button>
          </div>
        ) : (
          <div key={v.id} className={styles.voiceRow}>
            <span className={styles.voiceName}>{v.name}</span>
            <span className={styles.hint}>{savedVoiceKind(v)}</span>
            <button type="button" className={styles.small} onClick={() => setEditing({ id: v.id, text: v.name })}>
              Rename
            </button>
            <button type="button" className={styles.small} onClick={() => void remove(v.id)}>
              Delete
            </button>
          </div>
        ),
      )}
    </div>
  );
}
