import { ratioBox, ratioIndex } from '../composerOptions';
import styles from './RatioSlider.module.css';

export interface RatioSliderProps {
  ratios: readonly string[];
  value: string;
  onChange: (key: string) => void;
  /** Slider position for a key outside the list. */
  fallbackIndex: number;
  /** Keys written under the slider. */
  ticks?: readonly string[];
  label?: string;
}

/** A slider over aspect ratios with a preview box of the chosen one. */
export function RatioSlider({ ratios, value, onChange, fallbackIndex, ticks, label = 'Aspect ratio' }: RatioSliderProps) {
  const box = ratioBox(value);
  return (
    <div className={styles.wrap}>
      <div className={styles.preview}>
        <div className={styles.box} style={{ width: box.width, height: box.height }} data-testid="ratio-box" />
        <span className={styles.key}>{value}</span>
      </div>
      <input
        type="range"
        className={styles.slider}
        min={0}
        max={ratios.length - 1}
        step={1}
        aria-label={label}
        value={ratioIndex(ratios, value, fallbackIndex)}
        onChange={(e) => onChange(ratios[Number(e.target.value)])}
      />
      {ticks && (
        <div className={styles.ticks}>
          {ticks.map((t) => (
            <span key={t}>{t}</span>
          ))}
        </div>
      )}
    </div>
  );
}
