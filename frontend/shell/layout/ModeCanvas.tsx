import { useUiStore } from '../stores/uiStore';
import { modeSpec } from './modeSpec';
import { ModeView } from './ModeView';

export function ModeCanvas() {
  const mode = useUiStore((state) => state.mode);
  const Canvas = modeSpec(mode).canvas;
  return (
    <ModeView key={mode} name={`${mode} canvas`}>
      <Canvas />
    </ModeView>
  );
}
