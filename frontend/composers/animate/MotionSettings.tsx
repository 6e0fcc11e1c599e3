// Length, prompt enhancement and camera movement of a generated video.
import { useI18n } from '../../shell/i18n';
import { useSettingsStore } from '../../shell/stores';
import { cameraMovements, videoDurations } from '../composerOptions';
import { controls } from '../../widgets';
import { Toggle } from '../../widgets';
import styles from './AnimatePanel.module.css';

export interface MotionSettingsProps {
  duration: number;
  onDuration: (seconds: number) => void;
  cameraMovement: string;
  onCameraMovement: (movement: string) => void;
}

export function MotionSettings({ duration, onDuration, cameraMovement, onCameraMovement }: MotionSettingsProps) {
  const { t } = useI18n();
  const enhancePrompt = useSettingsStore((s) => s.enhancePrompt);
  const setEnhancePrompt = useSettingsStore((s) => s.setEnhancePrompt);
  return (
    <>
      <div className={styles.lengthRow}>
        <span className={controls.heading}>Length</span>
        <span className={controls.value}>{duration}s</span>
      </div>
      <input
        type="range"
        className={controls.range}
        aria-label="Length"
        min={0}
        max={videoDurations.length - 1}
        step={1}
        value={Math.max(0, videoDurations.indexOf(duration))}
        onChange={(e) => onDuration(videoDurations[Number(e.target.value)])}
      />
      <Toggle checked={enhancePrompt} onChange={setEnhancePrompt} label="Prompt Enhancement" />
      <span className={controls.heading}>{t('animate.cameraMovement')}</span>
      <div className={controls.chips}>
        {cameraMovements.map((m) => (
          <button
            type="button"
            key={m.value}
            aria-pressed={cameraMovement === m.value}
            className={cameraMovement === m.value ? `${controls.small} ${controls.active}` : controls.small}
            onClick={() => onCameraMovement(cameraMovement === m.value ? '' : m.value)}
          >
            {m.label}
          </button>
        ))}
      </div>
    </>
  );
}
