import controls from './controls.module.css';
import layout from './panelLayout.module.css';

export interface RangeSliderProps {
  /** The caption above the slider; also its accessible name. */
  label: string;
  /** The value as the user reads it, beside the caption. */
  shown: string;
  min: number;
  max: number;
  step: number;
  value: number;
  onChange(value: number): void;
}

/** A panel's captioned slider: caption and read-out on one line, the slider below. */
export function RangeSlider({ label, shown, min, max, step, value, onChange }: RangeSliderProps) {
  return (
    <div className={layout.block}>
      <div className={layout.spread}>
        <span className={controls.heading}>{label}</span>
        <span className={controls.value}>{shown}</span>
      </div>
      <input
        type="range"
        className={controls.range}
        aria-label={label}
        min={min}
        max={max}
        step={step}
        value={value}
        onChange={(e) => onChange(Number(e.target.value))}
      />
    </div>
  );
}
