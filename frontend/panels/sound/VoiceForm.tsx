import { useEffect, useMemo, useState, type KeyboardEvent } from 'react';
import { controls, UploadButton, panelLayout as frame } from '../../widgets';
import { saveVoice, uploadVoiceReference } from '../../shell/api/client';
import type { SaveVoiceRequest } from '../../shell/api/types';
import { friendlyError, showToast } from '../../shell/feedback';
import { voiceModes, voiceTextLimit } from './model/soundOptions';
import { shownVoice, voiceOptionGroups } from './model/voiceOptions';
import { MicRecorderButton } from './MicRecorderButton';
import { SavedVoicesList } from './SavedVoicesList';
import { useSoundStore } from './soundStore';
import styles from './SoundPanel.module.css';

const FALLBACK_LANGUAGES = [
  { code: 'Auto', name: 'Auto-detect' },
  { code: 'English', name: 'English' },
];

export function VoiceForm({ onKeyDown }: { onKeyDown: (e: KeyboardEvent) => void }) {
  const s = useSoundStore();
  const [uploading, setUploading] = useState(false);
  const [naming, setNaming] = useState<string | null>(null);
  const groups = useMemo(
    () => voiceOptionGroups(s.voicePresets, s.voiceSpeakers, s.savedVoices),
    [s.voicePresets, s.voiceSpeakers, s.savedVoices],
  );
  const shown = shownVoice(s.voiceSpeaker, groups);
  const { setVoiceSpeaker } = s;
  // A speaker the lists lack (the default one too) gives way to the one the select shows.
  useEffect(() => {
    if (shown !== s.voiceSpeaker) setVoiceSpeaker(shown);
  }, [shown, s.voiceSpeaker, setVoiceSpeaker]);
  const languages = s.voiceLanguages.length ? s.voiceLanguages : FALLBACK_LANGUAGES;

  const chooseVoice = (value: string) => {
    s.setVoiceSpeaker(value);
    const preset = value.startsWith('vp:') ? s.voicePresets.find((p) => `vp:${p.id}` === value) : undefined;
    if (preset) s.setVoiceLanguage(preset.language);
  };

  const uploadReference = async (file: File, name: string, toast?: string) => {
    setUploading(true);
    try {
      const { path } = await uploadVoiceReference(file, s.voiceReferenceTranscript || undefined);
      useSoundStore.getState().setVoiceReferenceAudio(path, name);
      if (toast) showToast(toast, 'success');
    } catch (err) {
      showToast(friendlyError(err, 'Upload'), 'error');
    } finally {
      setUploading(false);
    }
  };

  const canSave = s.voiceMode === 'clone' ? !!s.voiceReferenceAudioPath : s.voiceDescription.trim() !== '';
  const save = async () => {
    const name = (naming ?? '').trim();
    if (!name) {
      showToast('Enter a name for this voice', 'error');
      return;
    }
    const request: SaveVoiceRequest =
      s.voiceMode === 'design'
        ? { name, type: 'design', voice_description: s.voiceDescription }
        : { name, type: 'clone', reference_audio_path: s.voiceReferenceAudioPath ?? '', reference_transcript: s.voiceReferenceTranscript };
    try {
      const voice = await saveVoice(request);
      useSoundStore.getState().addSavedVoice(voice);
      setNaming(null);
      showToast('Voice saved', 'success');
    } catch (err) {
      showToast(friendlyError(err, 'Save'), 'error');
    }
  };

  return (
    <>
      <div className={frame.segmented} role="tablist">
        {voiceModes.map((m) => (
          <button
            type="button"
            key={m.key}
            role="tab"
            aria-selected={s.voiceMode === m.key}
            className={s.voiceMode === m.key ? `${frame.segment} ${frame.segmentOn}` : frame.segment}
            onClick={() => s.setVoiceMode(m.key)}
          >
            {m.label}
          </button>
        ))}
      </div>

      <div className={frame.block}>
        <div className={frame.spread}>
          <span className={controls.heading}>Text</span>
          <span className={styles.hint}>{s.voiceText.length.toLocaleString('en-US')} / 10,000</span>
        </div>
        <textarea
          className={styles.textarea}
          aria-label="Text to speak"
          placeholder="Enter text to speak..."
          maxLength={voiceTextLimit}
          value={s.voiceText}
          onChange={(e) => s.setVoiceText(e.target.value)}
          onKeyDown={onKeyDown}
        />
      </div>
      <label className={frame.row}>
        <span className={controls.heading}>Language</span>
        <select
          className={controls.select}
          aria-label="Voice language"
          value={s.voiceLanguage}
          onChange={(e) => s.setVoiceLanguage(e.target.value)}
        >
          {languages.map((l) => (
            <option key={l.code} value={l.code}>
              {l.name}
            </option>
          ))}
        </select>
      </label>

      {s.voiceMode === 'preset' && (
        <>
          <label className={frame.block}>
            <span className={controls.heading}>Voice</span>
            <select className={controls.select} aria-label="Voice" value={shown} onChange={(e) => chooseVoice(e.target.value)}>
              {groups.map((g) =>
                g.label === null ? (
                  g.options.map((o) => (
                    <option key={o.value} value={o.value}>
                      {o.label}
                    </option>
                  ))
                ) : (
                  <optgroup key={g.label} label={g.label}>
                    {g.options.map((o) => (
                      <option key={o.value} value={o.value}>
                        {o.label}
                      </option>
                    ))}
                  </optgroup>
                ),
              )}
            </select>
          </label>
          <label className={frame.block}>
            <span className={controls.heading}>Style / Emotion</span>
            <input
              className={styles.input}
              placeholder="e.g. Speak with warmth and excitement, slightly faster pace"
              value={s.voiceInstruct}
              onChange={(e) => s.setVoiceInstruct(e.target.value)}
            />
          </label>
          <SavedVoicesList />
        </>
      )}

      {s.voiceMode === 'clone' && (
        <div className={frame.block}>
          <span className={controls.heading}>Voice Reference</span>
          <div className={controls.buttons}>
            <UploadButton
              accept="audio/*"
              uploading={uploading}
              onFile={(f) => void uploadReference(f, f.name)}
              testId="voice-reference-file"
              className={styles.small}
            >
              {s.voiceReferenceAudioPath ? 'Change File' : 'Upload'}
            </UploadButton>
            <MicRecorderButton onRecorded={(file) => void uploadReference(file, 'Mic recording', 'Mic recording uploaded')} />
          </div>
          {s.voiceReferenceAudioName && (
            <div className={controls.chip}>
              <span className={controls.chipName}>{s.voiceReferenceAudioName}</span>
              <button type="button" className={styles.small} onClick={() => s.setVoiceReferenceAudio(null, null)}>
                Clear
              </button>
            </div>
          )}
          <p className={styles.hint}>Provide 3-30 seconds of clear speech. Longer samples improve cloning quality.</p>
          <textarea
            className={styles.textarea}
            aria-label="Reference transcript"
            placeholder="Transcript of the reference audio (improves cloning accuracy)..."
            value={s.voiceReferenceTranscript}
            onChange={(e) => s.setVoiceReferenceTranscript(e.target.value)}
          />
        </div>
      )}

      {s.voiceMode === 'design' && (
        <label className={frame.block}>
          <span className={controls.heading}>Voice Description</span>
          <textarea
            className={styles.textarea}
            placeholder="Describe the voice you want, e.g. A warm British male in his 50s with a deep, gravelly tone and a calm demeanor"
            value={s.voiceDescription}
            onChange={(e) => s.setVoiceDescription(e.target.value)}
          />
        </label>
      )}

      {s.voiceMode !== 'preset' &&
        (naming === null ? (
          <button type="button" className={styles.small} disabled={!canSave} onClick={() => setNaming('')}>
            Add to Your Voices
          </button>
        ) : (
          <div className={styles.voiceRow}>
            <input
              className={styles.input}
              aria-label="New voice name"
              placeholder="Voice name..."
              autoFocus
              value={naming}
              onChange={(e) => setNaming(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') void save();
                if (e.key === 'Escape') {
                  e.stopPropagation();
                  setNaming(null);
                }
              }}
            />
            <button type="button" className={styles.small} onClick={() => void save()}>
              Save
            </button>
            <button type="button" className={styles.small} onClick={() => setNaming(null)}>
              Cancel
            </button>
          </div>
        ))}
    </>
  );
}
