// The tuning of a face swap: model, face weight and the enhancer.
import { useShallow } from 'zustand/react/shallow';
import { controls } from '../../widgets';
import { useRetouchStore } from '../store';
import { weightPercent } from './faceSwapFlow';
import styles from './VideoFaceSwap.module.css';

/** A captioned slider from 0 to 100 % in steps of 5. */
function PercentSlider({ label, percent, onChange }: { label: string; percent: number; onChange: (percent: number) => void }) {
  return (
    <>
      <div className={styles.sliderRow}>
        <span className={controls.heading}>{label}</span>
        <span className={controls.value}>{percent}%</span>
      </div>
      <input
        type="range"
        className={controls.range}
        aria-label={label}
        min={0}
        max={100}
        step={5}
        value={percent}
        onChange={(e) => onChange(Number(e.target.value))}
      />
    </>
  );
}

export function FaceSwapSettings() {
  const s = useRetouchStore(
    useShallow((r) => ({
      faceSwapModelKey: r.faceSwapModelKey,
      faceSwapWeight: r.faceSwapWeight,
      faceSwapEnhancerEnabled: r.faceSwapEnhancerEnabled,
      faceSwapEnhancerBlend: r.faceSwapEnhancerBlend,
      setFaceSwapModelKey: r.setFaceSwapModelKey,
      setFaceSwapWeight: r.setFaceSwapWeight,
      setFaceSwapEnhancerEnabled: r.setFaceSwapEnhancerEnabled,
      setFaceSwapEnhancerBlend: r.setFaceSwapEnhancerBlend,
    })),
  );
  return (
    <>
      <span className={controls.heading}>Model</span>
      <div className={controls.buttons}>
        {(['balance', 'accuracy'] as const).map((key) => (
          <button
            type="button"
            key={key}
            aria-pressed={s.faceSwapModelKey === key}
            className={s.faceSwapModelKey === key ? `${controls.small} ${controls.active}` : controls.small}
            onClick={() => s.setFaceSwapModelKey(key)}
          >
            {key === 'balance' ? 'Balance' : 'Accuracy'}
          </button>
        ))}
      </div>

      <PercentSlider label="Face Weight" percent={weightPercent(s.faceSwapWeight)} onChange={(p) => s.setFaceSwapWeight(p / 100)} />

      <label className={styles.check}>
        <input type="checkbox" checked={s.faceSwapEnhancerEnabled} onChange={(e) => s.setFaceSwapEnhancerEnabled(e.target.checked)} />
        Face Enhancer
      </label>
      {s.faceSwapEnhancerEnabled && (
        <PercentSlider label="Enhancer Blend" percent={s.faceSwapEnhancerBlend} onChange={s.setFaceSwapEnhancerBlend} />
      )}
    </>
  );
}
