// Wheel zoom and middle-button pan of a finished picture, as plain arithmetic.

export interface ZoomState {
  zoom: number;
  panX: number;
  panY: number;
}

export const fitState: ZoomState = { zoom: 1, panX: 0, panY: 0 };
export const zoomStepFactor = 1.15;
export const maxZoom = 10;

// Repeated multiply/divide by 1.15 leaves residue (five notches in and out gives
// 1.0000000000000002); anything this close to 1 is the fit state.
const fitTolerance = 1e-9;

/**
 * One wheel notch. (x, y) is the pointer relative to the inner layer's on-screen
 * top-left corner; the point under the pointer stays in place.
 */
export function wheelZoom(state: ZoomState, deltaY: number, x: number, y: number): ZoomState {
  const factor = deltaY < 0 ? zoomStepFactor : 1 / zoomStepFactor;
  const zoom = Math.min(maxZoom, Math.max(1, state.zoom * factor));
  if (zoom <= 1 + fitTolerance) return fitState;
  const r = zoom / state.zoom;
  return { zoom, panX: state.panX + x * (1 - r), panY: state.panY + y * (1 - r) };
}

/** A drag moves the picture only while it is zoomed in. */
export function dragPan(state: ZoomState, dx: number, dy: number): ZoomState {
  if (state.zoom <= 1) return state;
  return { ...state, panX: state.panX + dx, panY: state.panY + dy };
}

export function zoomCursor(state: ZoomState, dragging: boolean): string {
  if (dragging) return 'grabbing';
  return state.zoom > 1 ? 'grab' : 'default';
}

export const zoomTransform = (s: ZoomState) => `translate(${s.panX}px, ${s.panY}px) scale(${s.zoom})`;

/** Divider position of the before/after comparison, in percent. */
export function dividerPercent(clientX: number, left: number, width: number): number {
  if (!(width > 0)) return 50;
  return Math.min(100, Math.max(0, ((clientX - left) / width) * 100));
}
