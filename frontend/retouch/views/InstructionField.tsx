// The instruction field and its button: an edit without references, a multi-reference
// request with them; "@" opens the character list at the caret.
import { useCallback, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { SERVER_ORIGIN } from '../../shell/api/config';
import { loadImage } from '../../shell/media';
import { mentionAtCaret, removeMention, useCharacterStore, type Character } from '../../characters';
import { instructionButton, instructionPlaceholder, isSubmitEnter, MAX_REFERENCES, mentionReference } from '../model';
import { useRetouchStore } from '../store';
import { CharacterMentionPicker } from './MentionPicker';
import styles from './Retouch.module.css';

async function referenceFrom(c: Character): Promise<string | null> {
  const ref = mentionReference(c);
  if (!ref) return null;
  try {
    const img = await loadImage(`${SERVER_ORIGIN}${ref.url}`);
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    canvas.getContext('2d')!.drawImage(img, 0, 0);
    return canvas.toDataURL('image/png');
  } catch {
    // A picture that cannot be read is not added; the mention text still goes.
    return null;
  }
}

export function InstructionField() {
  const s = useRetouchStore(
    useShallow((r) => ({
      instruction: r.instruction,
      hasImage: r.currentImage !== null,
      referenceCount: r.referenceImages.length,
      isEditing: r.isEditing,
      submittingMultiRef: r.submittingMultiRef,
      setInstruction: r.setInstruction,
      submitEdit: r.submitEdit,
      submitMultiRef: r.submitMultiRef,
    })),
  );
  const characters = useCharacterStore((b) => b.characters);
  const [field, setField] = useState<HTMLInputElement | null>(null);
  const [query, setQuery] = useState<string | null>(null);
  const button = instructionButton(s);
  const run = () => void (button.action === 'multiRef' ? s.submitMultiRef() : s.submitEdit());

  const pick = useCallback(
    (c: Character) => {
      const el = field;
      const st = useRetouchStore.getState();
      const caret = el?.selectionStart ?? st.instruction.length;
      const next = removeMention(st.instruction, caret);
      st.setInstruction(next.text);
      setQuery(null);
      requestAnimationFrame(() => el?.setSelectionRange(next.caret, next.caret));
      if (st.referenceImages.length < MAX_REFERENCES) {
        void referenceFrom(c).then((png) => png && useRetouchStore.getState().addReference(png));
      }
    },
    [field],
  );
  const close = useCallback(() => setQuery(null), []);

  return (
    <>
      <input
        ref={setField}
        className={styles.field}
        autoComplete="off"
        data-testid="retouch-instruction"
        value={s.instruction}
        disabled={s.isEditing || s.submittingMultiRef}
        placeholder={instructionPlaceholder(s.referenceCount, s.hasImage)}
        onChange={(e) => {
          s.setInstruction(e.target.value);
          setQuery(mentionAtCaret(e.target.value, e.target.selectionStart ?? e.target.value.length)?.query ?? null);
        }}
        onKeyDown={(e) => {
          if (isSubmitEnter(e.nativeEvent) && button.enabled) {
            e.preventDefault();
            run();
          }
        }}
      />
      <button type="button" className={styles.primary} disabled={!button.enabled} onClick={run} data-testid="retouch-instruction-button">
        {button.label}
      </button>
      {query !== null && (
        <CharacterMentionPicker key={query} characters={characters} query={query} anchor={field} onPick={pick} onClose={close} />
      )}
    </>
  );
}
