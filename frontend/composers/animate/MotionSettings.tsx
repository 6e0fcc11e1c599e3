// Length, prompt enhancement and camera movement of a generated video.
import { useI18n } from '../../shell/i18n';
import { useSettingsStore } from '../../shell/stores';
import { cameraMovements, videoDurations } from '../composerOptions';
import { controls, RangeSlider, Toggle } from '../../widgets';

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
      <RangeSlider
        label="Length"
        shown={`${duration}s`}
        min={0}
        max={videoDurations.length - 1}
        step={1}
        value={Math.max(0, videoDurations.indexOf(duration))}
        onChange={(i) => onDuration(videoDurations[i])}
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
