// Tone, colour grade with look-up tables, and the film look.
import { useState, type ReactNode } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useI18n } from '../../shell/i18n';
import { FILM_RANGES, hasTone, isFilmActive, type FilmAmount } from '../model';
import { useRetouchStore, type ToneField } from '../store';
import { Slider } from './Slider';
import styles from './Retouch.module.css';

function Group({ title, open: initial, children }: { title: string; open: boolean; children: ReactNode }) {
  const [open, setOpen] = useState(initial);
  return (
    <div className={styles.group}>
      <button className={styles.groupToggle} type="button" aria-expanded={open} onClick={() => setOpen(!open)}>
        {open ? '▾' : '▸'} {title}
      </button>
      {open && children}
    </div>
  );
}

const BASIC: [ToneField, string][] = [
  ['brightness', 'Brightness'],
  ['contrast', 'Contrast'],
  ['saturation', 'Saturation'],
];
const GRADE: [ToneField, string][] = [
  ['redShift', 'Red'],
  ['greenShift', 'Green'],
  ['blueShift', 'Blue'],
  ['gamma', 'Gamma'],
];
const FILM: [FilmAmount, string, number?][] = [
  ['optRolloff', 'Highlight Roll-off'],
  ['optHalation', 'Halation'],
  ['optChromAb', 'Chrom. Aberration'],
  ['optVignette', 'Vignette'],
  ['optProMist', 'Pro-Mist'],
  ['optTemperature', 'Temperature'],
  ['optTint', 'Tint'],
];

/** Tone shows on the canvas only; what leaves the page is the picture before it until Apply. */
function TonePreviewNote({ shown }: { shown: boolean }) {
  if (!shown) return null;
  return (
    <p className={styles.preview} data-testid="retouch-tone-preview">
      Preview only: Save, Download and edits use the picture without it until you Apply.
    </p>
  );
}

export function AdjustSection() {
  const { t } = useI18n();
  const s = useRetouchStore(useShallow((r) => r));
  const noImage = !s.currentImage;
  const tone = hasTone(s);
  return (
    <>
      <Group title="Basic Adjustments" open>
        {BASIC.map(([f, label]) => (
          <Slider key={f} label={label} value={s[f]} min={-100} max={100} disabled={noImage} onChange={(v) => s.setTone(f, v)} />
        ))}
        <TonePreviewNote shown={tone} />
        <div className={styles.row}>
          <button className={styles.button} type="button" disabled={!tone} onClick={s.resetTone}>
            {t('retouch.reset')}
          </button>
          <button className={styles.primary} type="button" disabled={noImage || !tone} onClick={() => void s.commitTone()}>
            {t('retouch.apply')}
          </button>
        </div>
      </Group>
      <Group title="Color Grade" open={false}>
        {GRADE.map(([f, label]) => (
          <Slider key={f} label={label} value={s[f]} min={-100} max={100} disabled={noImage} onChange={(v) => s.setTone(f, v)} />
        ))}
        <TonePreviewNote shown={tone} />
        {s.lutList.length > 0 && (
          <>
            <span className={styles.groupTitle}>LUT Presets</span>
            <div className={styles.grid2}>
              {s.lutList.map((l) => (
                <button
                  className={s.chosenLut === l.key ? styles.buttonOn : styles.button}
                  aria-pressed={s.chosenLut === l.key}
                  key={l.key}
                  type="button"
                  title={l.label}
                  disabled={noImage || s.applyingLut}
                  onClick={() => void s.applyLut(l.key)}
                >
                  {l.label}
                </button>
              ))}
            </div>
            {s.applyingLut && <span className={styles.hint}>Applying...</span>}
          </>
        )}
        {s.lutError && <p className={styles.error}>{s.lutError}</p>}
      </Group>
      <Group title="Film Enhancement" open={false}>
        <Slider
          label="Film Grain"
          value={s.optGrain}
          min={0}
          max={50}
          step={0.1}
          digits={1}
          disabled={noImage}
          onChange={(v) => s.setFilm('optGrain', v)}
        />
        <label className={styles.row}>
          <input type="checkbox" checked={s.optGrainMono} disabled={noImage} onChange={(e) => s.setOptGrainMono(e.target.checked)} /> Mono
        </label>
        {FILM.map(([f, label]) => (
          <Slider
            key={f}
            label={label}
            value={s[f]}
            min={FILM_RANGES[f][0]}
            max={FILM_RANGES[f][1]}
            disabled={noImage}
            onChange={(v) => s.setFilm(f, v)}
          />
        ))}
        <button className={styles.button} type="button" disabled={!isFilmActive(s)} onClick={s.resetOptical}>
          {t('retouch.reset')}
        </button>
      </Group>
    </>
  );
}
