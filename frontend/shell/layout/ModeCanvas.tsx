import { useUiStore } from '../stores/uiStore';
import { modeConfig } from './modeConfig';
import { ModeView } from './ModeView';

export function ModeCanvas() {
  const mode = useUiStore((state) => state.mode);
  // Under the landing page no mode is shown yet: its views load once one is chosen.
  const chosen = useUiStore((state) => !state.showLanding);
  if (!chosen) return null;
  return <ModeView key={mode} name={`${mode} canvas`} view={modeConfig(mode).canvas} />;
}
