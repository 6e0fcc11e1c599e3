import { useUiStore } from '../stores/uiStore';
import { MODE_TABLE } from './modeTable';
import { ViewBoundary } from './ViewBoundary';

export function ModeCanvas() {
  const mode = useUiStore((state) => state.mode);
  const Canvas = MODE_TABLE[mode]?.canvas ?? MODE_TABLE.image.canvas;
  return (
    <ViewBoundary key={mode} name={`${mode} canvas`}>
      <Canvas />
    </ViewBoundary>
  );
}
