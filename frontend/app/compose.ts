// Hands the shell and the canvas what the features provide; runs once, before the first render.
import { provideModes } from '../shell/layout/modeConfig';
import { finishSavesWhenWindowCloses } from '../shell/stores/pendingSaves';
import { MODES } from './modes';
import { registerReceivers } from './receivers';

export function composeStudio(): void {
  provideModes(MODES);
  registerReceivers();
  finishSavesWhenWindowCloses();
}
