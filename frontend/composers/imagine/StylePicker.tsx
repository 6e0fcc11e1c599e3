import { useState } from 'react';
import { setInstalledStyleStrength, setStyleStrength } from '../../shell/api/client';
import type { StyleEntry } from '../../shell/api/types';
import { readText, writeTextQuietly, localStore } from '../../shell/stores/storage';
import { useI18n } from '../../shell/i18n';
import { initialStrength, installedStyles, presetStyles } from './imagineJob';
import { isDefaultStyleKey } from '../prompt/promptBlocks';
import styles from './StylePicker.module.css';

const YOUR_STYLES_OPEN_KEY = 'ostrelo_imagine_yourStylesOpen';
const PRESETS_OPEN_KEY = 'ostrelo_imagine_presetsOpen';
const YOUR_STYLES_CATEGORY = 'Your Styles';

function useStoredOpen(key: string): [boolean, () => void] {
  const [open, setOpen] = useState(() => readText(localStore, key) !== 'false');
  const toggle = () =>
    setOpen((was) => {
      writeTextQuietly(localStore, key, was ? 'false' : 'true');
      return !was;
    });
  return [open, toggle];
}

export interface StylePickerProps {
  styles: readonly StyleEntry[];
  categories: readonly string[];
  category: string;
  onCategoryChange: (category: string) => void;
  model: string;
  value: string;
  onChange: (key: string) => void;
  /** Reloads the catalogue after a strength change. */
  onStrengthSaved: () => void;
}

function Chevron({ open }: { open: boolean }) {
  return (
    <svg
      className={open ? `${styles.chevron} ${styles.chevronOpen}` : styles.chevron}
      viewBox="0 0 12 12"
      width="10"
      height="10"
      aria-hidden="true"
    >
      <path d="M4.5 3l3 3-3 3" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" />
    </svg>
  );
}

/** Installed styles and presets as card grids, each card with an optional strength editor. */
export function StylePicker({
  styles: list,
  categories,
  category,
  onCategoryChange,
  model,
  value,
  onChange,
  onStrengthSaved,
}: StylePickerProps) {
  const { t } = useI18n();
  const [yoursOpen, toggleYours] = useStoredOpen(YOUR_STYLES_OPEN_KEY);
  const [presetsOpen, togglePresets] = useStoredOpen(PRESETS_OPEN_KEY);
  const [editing, setEditing] = useState<string | null>(null);
  const [strength, setStrength] = useState(1);
  const yours = installedStyles(list);
  const presets = presetStyles(list, category, model);

  const openEditor = (style: StyleEntry) => {
    setEditing(style.key);
    // Start from the strength in force, so OK without a change keeps a tuned value.
    setStrength(initialStrength(style));
  };

  const save = async (style: StyleEntry) => {
    setEditing(null);
    try {
      if (style.key.startsWith('custom_')) await setInstalledStyleStrength(style.key, strength);
      else await setStyleStrength(style.key, strength);
      onStrengthSaved();
    } catch {
      // A failed change leaves the style as it was.
    }
  };

  const card = (style: StyleEntry, installed: boolean) => {
    const chosen = style.key === value;
    const editable = installed || !isDefaultStyleKey(style.key);
    return (
      <div key={style.key} className={chosen ? `${styles.card} ${styles.chosen}` : styles.card} data-style-key={style.key}>
        {editing === style.key ? (
          <div className={styles.editor}>
            <input
              type="range"
              min={0.1}
              max={2}
              step={0.05}
              value={strength}
              aria-label={`Strength of ${style.name}`}
              onChange={(e) => setStrength(Number(e.target.value))}
            />
            <span className={styles.value}>{strength.toFixed(2)}</span>
            <button type="button" className={styles.ok} onClick={() => void save(style)}>
              OK
            </button>
          </div>
        ) : (
          <>
            <button type="button" className={styles.pick} onClick={() => onChange(style.key)} title={style.name}>
              {installed &&
                (style.thumbnail_url ? (
                  <img className={styles.thumb} src={style.thumbnail_url} alt="" loading="lazy" />
                ) : (
                  <span className={styles.thumb} />
                ))}
              <span className={styles.name}>{style.name}</span>
            </button>
            {editable && (
              <button type="button" className={styles.strength} title="Edit LoRA strength" onClick={() => openEditor(style)}>
                S
              </button>
            )}
          </>
        )}
      </div>
    );
  };

  return (
    <>
      {yours.length > 0 && (
        <section className={styles.section}>
          <button type="button" className={styles.fold} onClick={toggleYours} aria-expanded={yoursOpen}>
            <Chevron open={yoursOpen} />
            <span>Your Styles</span>
            <span className={styles.count}>{yours.length}</span>
          </button>
          {yoursOpen && <div className={styles.grid}>{yours.map((s) => card(s, true))}</div>}
        </section>
      )}
      <section className={styles.section}>
        <button type="button" className={styles.fold} onClick={togglePresets} aria-expanded={presetsOpen}>
          <Chevron open={presetsOpen} />
          <span>{t('imagine.style')}</span>
        </button>
        {presetsOpen && (
          <>
            <select
              className={styles.category}
              value={category}
              aria-label="Style category"
              onChange={(e) => onCategoryChange(e.target.value)}
            >
              <option value="all">{t('imagine.style.all')}</option>
              {categories
                .filter((c) => c !== YOUR_STYLES_CATEGORY)
                .map((c) => (
                  <option key={c} value={c}>
                    {c}
                  </option>
                ))}
            </select>
            <div className={styles.grid}>{presets.map((s) => card(s, false))}</div>
          </>
        )}
      </section>
    </>
  );
}
