import { useState, type KeyboardEvent, type ReactNode } from 'react';
import { controls, GalleryPicker, Toggle, UploadButton, RangeSlider, useSeedField, panelLayout as frame } from '../../widgets';
import { uploadSoundAudio } from '../../shell/api/client';
import { friendlyError, showToast } from '../../shell/feedback';
import { useI18n } from '../../shell/i18n';
import { generationsPath } from '../../shell/media';
import { useQueueStore } from '../../shell/stores';
import { formatMinSec, musicBpmRange, musicKeys, musicModes, modesWithLyrics, timeSignatures } from './model/soundOptions';
import { useSoundStore } from './soundStore';
import styles from './SoundPanel.module.css';

function Expander({ label, children }: { label: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <div className={frame.block}>
      <button type="button" className={styles.expander} aria-expanded={open} onClick={() => setOpen(!open)}>
        <span>{label}</span>
        <span aria-hidden="true">{open ? '−' : '+'}</span>
      </button>
      {open && children}
    </div>
  );
}

/** A number field whose empty text is null. */
function numberOrNull(text: string): number | null {
  if (text.trim() === '') return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

const FALLBACK_LANGUAGES = [
  { code: 'en', name: 'English' },
  { code: 'unknown', name: 'Auto-detect' },
];

export function MusicForm({ onKeyDown }: { onKeyDown: (e: KeyboardEvent) => void }) {
  const { t } = useI18n();
  const s = useSoundStore();
  const seed = useSeedField(s.seed, s.setSeed);
  const outputs = useQueueStore((q) => q.outputs);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [uploading, setUploading] = useState(false);
  const languages = s.languages.length ? s.languages : FALLBACK_LANGUAGES;

  const openPicker = () => {
    void useQueueStore
      .getState()
      .refreshOutputs()
      .catch(() => undefined);
    setPickerOpen(true);
  };
  const upload = async (file: File) => {
    setUploading(true);
    try {
      const { path } = await uploadSoundAudio(file);
      s.setReferenceAudio(path, file.name);
    } catch (err) {
      showToast(friendlyError(err, 'Upload'), 'error');
    } finally {
      setUploading(false);
    }
  };
  const clearReference = () => {
    s.setReferenceAudio(null, null);
    if (s.musicMode !== 'generate') s.setMusicMode('generate');
  };

  return (
    <>
      <textarea
        className={styles.textarea}
        aria-label="Music description"
        placeholder="Describe the music you want to create..."
        value={s.prompt}
        onChange={(e) => s.setPrompt(e.target.value)}
        onKeyDown={onKeyDown}
      />
      <select className={controls.select} aria-label="Genre" value={s.selectedGenre} onChange={(e) => s.setSelectedGenre(e.target.value)}>
        <option value="">Any genre</option>
        {s.genres.map((g) => (
          <option key={g.key} value={g.key}>
            {g.name}
          </option>
        ))}
      </select>
      <RangeSlider
        label="Duration"
        shown={formatMinSec(s.duration)}
        min={10}
        max={480}
        step={5}
        value={s.duration}
        onChange={s.setDuration}
      />
      <Toggle label="Instrumental" checked={s.instrumental} onChange={s.setInstrumental} />
      <Toggle label="Enhance Prompt" checked={s.enhancePrompt} onChange={s.setEnhancePrompt} />

      {modesWithLyrics.has(s.musicMode) && (
        <Expander label="Add lyrics">
          <textarea
            className={styles.textarea}
            aria-label="Lyrics"
            placeholder="Write or paste lyrics..."
            value={s.lyrics}
            onChange={(e) => s.setLyrics(e.target.value)}
          />
        </Expander>
      )}

      <Expander label="Start from an existing track">
        <div className={controls.buttons}>
          <button type="button" className={controls.small} onClick={openPicker}>
            From Gallery
          </button>
          <UploadButton accept="audio/*" uploading={uploading} onFile={(f) => void upload(f)} testId="music-reference-file" />
        </div>
        {s.referenceAudioName && (
          <div className={controls.chip}>
            <span className={controls.chipName}>{s.referenceAudioName}</span>
            <button type="button" className={controls.small} onClick={clearReference}>
              Clear
            </button>
          </div>
        )}
        {s.referenceAudioPath && (
          <select
            className={controls.select}
            aria-label="Operation"
            value={s.musicMode}
            onChange={(e) => s.setMusicMode(e.target.value as typeof s.musicMode)}
          >
            {musicModes.map((m) => (
              <option key={m.key} value={m.key}>
                {m.label}
              </option>
            ))}
          </select>
        )}
        {s.referenceAudioPath && s.musicMode === 'cover' && (
          <RangeSlider
            label="Cover Strength"
            shown={`${Math.round(s.coverStrength * 100)}%`}
            min={0}
            max={100}
            step={5}
            value={Math.round(s.coverStrength * 100)}
            onChange={(v) => s.setCoverStrength(v / 100)}
          />
        )}
        {s.referenceAudioPath && s.musicMode === 'repaint' && (
          <div className={frame.row}>
            <label className={frame.row}>
              <span className={styles.hint}>Start (s)</span>
              <input
                type="number"
                className={styles.input}
                min={0}
                step={0.1}
                value={s.repaintStart ?? ''}
                onChange={(e) => s.setRepaintStart(numberOrNull(e.target.value))}
              />
            </label>
            <label className={frame.row}>
              <span className={styles.hint}>End (s)</span>
              <input
                type="number"
                className={styles.input}
                min={0}
                step={0.1}
                placeholder="End"
                value={s.repaintEnd ?? ''}
                onChange={(e) => s.setRepaintEnd(numberOrNull(e.target.value))}
              />
            </label>
          </div>
        )}
      </Expander>

      <Expander label="Fine-tune">
        <label className={frame.row}>
          <span className={styles.hint}>Language</span>
          <select className={controls.select} value={s.vocalLanguage} onChange={(e) => s.setVocalLanguage(e.target.value)}>
            {languages.map((l) => (
              <option key={l.code} value={l.code}>
                {l.name}
              </option>
            ))}
          </select>
        </label>
        <label className={frame.row}>
          <span className={styles.hint}>BPM</span>
          <input
            type="number"
            className={styles.input}
            min={musicBpmRange.min}
            max={musicBpmRange.max}
            placeholder="Auto"
            value={s.bpm ?? ''}
            onChange={(e) => s.setBpm(numberOrNull(e.target.value))}
          />
        </label>
        <label className={frame.row}>
          <span className={styles.hint}>Key</span>
          <select className={controls.select} value={s.musicalKey} onChange={(e) => s.setMusicalKey(e.target.value)}>
            <option value="">Auto</option>
            {musicKeys.map((k) => (
              <option key={k} value={k}>
                {k}
              </option>
            ))}
          </select>
        </label>
        <label className={frame.row}>
          <span className={styles.hint}>Time</span>
          <select className={controls.select} value={s.timeSignature} onChange={(e) => s.setTimeSignature(e.target.value)}>
            {timeSignatures.map((k) => (
              <option key={k} value={k}>
                {k}
              </option>
            ))}
          </select>
        </label>
        <label className={frame.row}>
          <span className={styles.hint}>{t('animate.seed')}</span>
          <input {...seed.input} className={styles.input} placeholder={t('animate.seed.placeholder')} />
        </label>
        {seed.note && (
          <span className={controls.note} role="status">
            {seed.note}
          </span>
        )}
      </Expander>

      <GalleryPicker
        open={pickerOpen}
        title="Select Reference Track"
        items={outputs.filter((o) => o.type === 'audio')}
        mediaType="audio"
        selectedFilename={s.referenceAudioName}
        emptyMessage="No audio generations yet."
        onSelect={(item) => s.setReferenceAudio(generationsPath(item.filename), item.filename)}
        onClose={() => setPickerOpen(false)}
      />
    </>
  );
}
