import * as client from '../api/client';
import type { StudioMode } from '../api/types';
import { modeConfig, preloadModeViews, studioModes, type ModeRegistry, type UnloadCall } from '../layout/modeConfig';

type Unloads = Pick<typeof client, UnloadCall>;

/** The unloads of the mode the user leaves through the rail; none when staying. */
export function unloadsLeaving(
  current: StudioMode,
  target: StudioMode,
  api: Unloads = client,
  modes: ModeRegistry = studioModes(),
): (() => void)[] {
  if (current === target) return [];
  return modeConfig(current, modes).unloadsOnLeave.map((name) => api[name]);
}

/** Switching from the rail; also on the active entry, which clears the canvas. */
export function switchModeFromRail(
  current: StudioMode,
  target: StudioMode,
  setMode: (mode: StudioMode) => void,
  api: Unloads = client,
): void {
  preloadModeViews(target);
  for (const unload of unloadsLeaving(current, target, api)) unload();
  setMode(target);
}
