import { useUiStore } from '../stores/uiStore';
import { modeConfig } from './modeConfig';
import { ModeView } from './ModeView';

export function ModeCanvas() {
  const mode = useUiStore((state) => state.mode);
  const Canvas = modeConfig(mode).canvas;
  return (
    <ModeView key={mode} name={`${mode} canvas`}>
      <Canvas />
    </ModeView>
  );
}
