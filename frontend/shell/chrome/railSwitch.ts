import * as client from '../api/client';
import type { StudioMode } from '../api/types';

type Unloads = Pick<
  typeof client,
  'unloadBrisquel' | 'unloadSmartSelect' | 'unloadHarnoval' | 'unloadQuimbel' | 'unloadRtxSr' | 'unloadRife'
>;

/** Modes whose models the server unloads when the user leaves them through the rail. */
export function unloadsLeaving(current: StudioMode, target: StudioMode, api: Unloads = client): (() => void)[] {
  if (current === target) return [];
  switch (current) {
    case 'brisquel':
      return [api.unloadBrisquel, api.unloadSmartSelect];
    case 'harnoval':
      return [api.unloadHarnoval];
    case 'quimbel':
      return [api.unloadQuimbel, api.unloadRtxSr, api.unloadRife];
    default:
      return [];
  }
}

/** Switching from the rail; also on the active entry, which clears the canvas. */
export function switchModeFromRail(
  current: StudioMode,
  target: StudioMode,
  setMode: (mode: StudioMode) => void,
  api: Unloads = client,
): void {
  for (const unload of unloadsLeaving(current, target, api)) unload();
  setMode(target);
}
