import { useState } from 'react';
import { CUSTOM_DURATION_MAX, CUSTOM_DURATION_MIN, parseCustomDuration } from '../model/inputRules';
import type { DurationOption } from '../model/records';
import styles from './StoryboardView.module.css';

export interface DurationStepProps {
  durations: DurationOption[];
  selected: number | null;
  onSelect: (seconds: number) => void;
  onGenerate: () => void;
  loading: boolean;
  generateLabel?: string;
}

export function DurationStep({
  durations,
  selected,
  onSelect,
  onGenerate,
  loading,
  generateLabel = 'Generate Synopses',
}: DurationStepProps) {
  const [custom, setCustom] = useState('');
  const [refused, setRefused] = useState(false);
  const isCustom = selected != null && !durations.some((d) => d.seconds === selected);
  const take = () => {
    const seconds = parseCustomDuration(custom);
    // A length the film cannot have is not taken; the field keeps it and says why.
    setRefused(seconds === null);
    if (seconds !== null) onSelect(seconds);
  };
  return (
    <div className={styles.section}>
      <h2 className={styles.heading}>Choose a duration</h2>
      <div className={styles.chips}>
        {durations.map((d) => (
          <button
            key={d.seconds}
            type="button"
            aria-pressed={d.seconds === selected}
            className={`${styles.chip} ${d.seconds === selected ? styles.chipOn : ''}`}
            onClick={() => onSelect(d.seconds)}
          >
            {d.label}
          </button>
        ))}
      </div>
      <div>
        <input
          type="number"
          aria-label="Custom seconds"
          className={`${styles.input} ${isCustom ? styles.chipOn : ''}`}
          placeholder="Custom s"
          min={CUSTOM_DURATION_MIN}
          max={CUSTOM_DURATION_MAX}
          value={custom}
          onChange={(e) => setCustom(e.target.value)}
          onKeyDown={(e) => e.key === 'Enter' && take()}
          onBlur={() => custom && take()}
        />
        {refused && (
          <div className={styles.warning} role="status">
            A custom length is {CUSTOM_DURATION_MIN} to {CUSTOM_DURATION_MAX} whole seconds
          </div>
        )}
      </div>
      {selected != null && (
        <div className={styles.footer}>
          <span />
          <button type="button" className={styles.primary} disabled={loading} onClick={onGenerate}>
            {loading ? 'Generating...' : generateLabel}
          </button>
        </div>
      )}
    </div>
  );
}
