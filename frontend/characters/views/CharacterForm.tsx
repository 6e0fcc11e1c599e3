import { useEffect, useRef, useState } from 'react';
import { localPreview } from '../../shell/media';
import { pictureRefusal } from '../../shell/pictureFile';
import { characterToCreate, chosenGuides, createButton, followingHandle, withTag, type CharacterDraft } from '../model/characterForm';
import { REFERENCE_ANGLE_LABELS, REFERENCE_ANGLES } from '../model/references';
import { CHARACTER_DESCRIPTION_MAX, CHARACTER_NAME_MAX, toCharacterHandle } from '../records';
import { useCharacterStore } from '../characterStore';
import styles from './CharacterLibrary.module.css';
import { CHARACTER_STYLES, GUIDED_CHOICE_GROUPS } from './options';

const EMPTY: CharacterDraft = {
  name: '',
  description: '',
  handle: '',
  tags: [],
  pendingTag: '',
  style: 'realistic',
  guidedChoices: {},
  hasPhoto: false,
  angle: 'front',
};

/** The create form; it closes itself (`onDone`) once a character was made. */
export function CharacterForm({ onDone }: { onDone: () => void }) {
  const loading = useCharacterStore((s) => s.loading);
  const createCharacter = useCharacterStore((s) => s.createCharacter);
  const createFromUpload = useCharacterStore((s) => s.createCharacterFromUpload);
  const [draft, setDraft] = useState<CharacterDraft>(EMPTY);
  const [photo, setPhoto] = useState<{ file: File; url: string } | null>(null);
  const [photoRefused, setPhotoRefused] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const nameInput = useRef<HTMLInputElement>(null);
  useEffect(() => nameInput.current?.focus(), []);
  // The preview's object address is let go when the photo changes or the form goes.
  useEffect(
    () => () => {
      if (photo?.url && typeof URL.revokeObjectURL === 'function') URL.revokeObjectURL(photo.url);
    },
    [photo],
  );

  const patch = (fields: Partial<CharacterDraft>) => setDraft((d) => ({ ...d, ...fields }));
  const choosePhoto = (file: File | null) => {
    setPhotoRefused(null);
    setPhoto(file ? { file, url: localPreview(file) } : null);
    patch({ hasPhoto: !!file, angle: null });
  };
  // A file that is no picture is refused as it is chosen; the form and any photo held stay.
  const takePhoto = async (file: File) => {
    const refused = await pictureRefusal(file);
    if (refused) setPhotoRefused(refused);
    else choosePhoto(file);
  };
  const button = createButton(draft, loading);

  const submit = async () => {
    if (!draft.name.trim() || button.disabled) return;
    if (photo && draft.angle) {
      const ok = await createFromUpload(photo.file, draft.name.trim(), draft.angle, draft.style, chosenGuides(draft.guidedChoices));
      // A failed upload keeps the form as it was; the error line says why.
      if (ok) onDone();
      return;
    }
    const c = characterToCreate(draft);
    if (!c) return;
    if (await createCharacter(c.name, c.description, c.tags, c.style, c.handle, c.guidedChoices)) onDone();
  };

  return (
    <div className={styles.form}>
      {photo ? (
        <div className={styles.photo}>
          <img src={photo.url} alt="Photo" />
          <button type="button" className={`${styles.button} ${styles.remove}`} title="Remove photo" onClick={() => choosePhoto(null)}>
            x
          </button>
        </div>
      ) : (
        <button type="button" className={styles.photo} onClick={() => fileInput.current?.click()}>
          <span>⇪</span>
          <span>Upload photo</span>
          <span>or describe manually</span>
        </button>
      )}
      <input
        ref={fileInput}
        type="file"
        accept="image/*"
        hidden
        aria-label="Photo"
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = '';
          if (file) void takePhoto(file);
        }}
      />
      <div className={styles.formFields}>
        {photoRefused && (
          <div className={styles.error} role="alert">
            <span>{photoRefused}</span>
            <button type="button" aria-label="Dismiss" onClick={() => setPhotoRefused(null)}>
              x
            </button>
          </div>
        )}
        <div className={styles.row}>
          <input
            ref={nameInput}
            className={styles.input}
            aria-label="Name"
            maxLength={CHARACTER_NAME_MAX}
            placeholder="e.g. Mira Castellanos"
            value={draft.name}
            onChange={(e) => patch({ name: e.target.value, handle: followingHandle(draft.name, e.target.value, draft.handle) })}
          />
          <input
            className={styles.input}
            aria-label="@handle"
            placeholder="@mira"
            value={draft.handle}
            onChange={(e) => patch({ handle: toCharacterHandle(e.target.value) })}
          />
        </div>
        {photo && (
          <div>
            <div className={styles.label}>Which angle is this photo?</div>
            <div className={styles.row}>
              {REFERENCE_ANGLES.map((a) => (
                <button
                  key={a}
                  type="button"
                  className={`${styles.chip} ${draft.angle === a ? styles.chipOn : ''}`}
                  onClick={() => patch({ angle: a })}
                >
                  {REFERENCE_ANGLE_LABELS[a]}
                </button>
              ))}
            </div>
            {button.needsAngle && <div className={styles.hint}>Select the reference angle before creating the character</div>}
          </div>
        )}
        {GUIDED_CHOICE_GROUPS.map((g) => (
          <div key={g.key}>
            <div className={styles.label}>{g.label}</div>
            <div className={styles.row}>
              {g.options.map((o) => {
                const on = draft.guidedChoices[g.key] === o;
                return (
                  <button
                    key={o}
                    type="button"
                    className={`${styles.chip} ${on ? styles.chipOn : ''}`}
                    onClick={() => {
                      const next = { ...draft.guidedChoices };
                      if (on) delete next[g.key];
                      else next[g.key] = o;
                      patch({ guidedChoices: next });
                    }}
                  >
                    {o}
                  </button>
                );
              })}
            </div>
          </div>
        ))}
        <label className={styles.label}>
          Visual Description{photo ? ' (optional)' : ''}
          <textarea
            className={styles.area}
            rows={4}
            maxLength={CHARACTER_DESCRIPTION_MAX}
            placeholder="Detailed visual appearance: age, build, hair, eyes, skin, distinguishing features, clothing style..."
            value={draft.description}
            onChange={(e) => patch({ description: e.target.value })}
          />
        </label>
        <div>
          <div className={styles.label}>Tags (press Enter to add)</div>
          <div className={styles.row}>
            {draft.tags.map((t) => (
              <span key={t} className={styles.tag}>
                {t}{' '}
                <button type="button" className={styles.button} onClick={() => patch({ tags: draft.tags.filter((x) => x !== t) })}>
                  x
                </button>
              </span>
            ))}
            <input
              className={styles.input}
              aria-label="Tags"
              placeholder="protagonist, villain..."
              value={draft.pendingTag}
              onChange={(e) =>
                e.target.value.includes(',')
                  ? patch({ tags: withTag(draft.tags, e.target.value), pendingTag: '' })
                  : patch({ pendingTag: e.target.value })
              }
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  patch({ tags: withTag(draft.tags, draft.pendingTag), pendingTag: '' });
                }
              }}
            />
          </div>
        </div>
        <div>
          <div className={styles.label}>Style</div>
          <div className={styles.row}>
            {CHARACTER_STYLES.map(([k, label]) => (
              <button
                key={k}
                type="button"
                className={`${styles.chip} ${draft.style === k ? styles.chipOn : ''}`}
                onClick={() => patch({ style: k })}
              >
                {label}
              </button>
            ))}
          </div>
        </div>
        <div>
          <button type="button" className={styles.primary} disabled={button.disabled} onClick={() => void submit()}>
            {button.label}
          </button>
        </div>
      </div>
    </div>
  );
}
