import { useUiStore } from '../stores/uiStore';
import { modeSpec } from './modeSpec';
import { ViewBoundary } from './ViewBoundary';

export function ModeCanvas() {
  const mode = useUiStore((state) => state.mode);
  const Canvas = modeSpec(mode).canvas;
  return (
    <ViewBoundary key={mode} name={`${mode} canvas`}>
      <Canvas />
    </ViewBoundary>
  );
}
