import { controls, panelLayout as frame } from '../../widgets';
import type { VeluntPreset } from '../../shell/api/types';
import { acceptsColourText, colourParameters, shownColourText, swatchColour, type ColourMap } from './model/colour';
import styles from './RetexturePanel.module.css';

export interface PresetStyleProps {
  presets: readonly VeluntPreset[];
  categories: readonly string[];
  category: string;
  presetKey: string;
  colours: ColourMap;
  onCategory(category: string): void;
  onPreset(preset: VeluntPreset): void;
  onColour(name: string, text: string): void;
}

/** "Style": the preset categories, their cards and the chosen preset's colour parameters. */
export function PresetStyle({ presets, categories, category, presetKey, colours, onCategory, onPreset, onColour }: PresetStyleProps) {
  const chosen = presets.find((p) => p.key === presetKey);
  return (
    <div className={frame.block}>
      <span className={controls.heading}>Style</span>
      <select className={controls.select} aria-label="Category" value={category} onChange={(e) => onCategory(e.target.value)}>
        {categories.map((c) => (
          <option key={c} value={c}>
            {c}
          </option>
        ))}
      </select>
      <div className={styles.cards}>
        {presets
          .filter((p) => p.category === category)
          .map((p) => (
            <button
              type="button"
              key={p.key}
              aria-pressed={p.key === presetKey}
              className={p.key === presetKey ? `${styles.card} ${styles.cardOn}` : styles.card}
              onClick={() => onPreset(p)}
            >
              {p.name}
            </button>
          ))}
      </div>
      {colourParameters(chosen).map((p) => (
        <div key={p.name} className={frame.row}>
          <span className={styles.hint}>{p.label}</span>
          <input
            type="color"
            className={styles.swatch}
            aria-label={`${p.label} swatch`}
            value={swatchColour(colours[p.name], p.default)}
            onChange={(e) => onColour(p.name, e.target.value)}
          />
          <input
            className={styles.input}
            aria-label={p.label}
            maxLength={7}
            placeholder="#000000"
            value={shownColourText(colours[p.name], p.default)}
            onChange={(e) => {
              if (acceptsColourText(e.target.value)) onColour(p.name, e.target.value);
            }}
          />
        </div>
      ))}
    </div>
  );
}
