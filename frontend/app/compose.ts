// Hands the shell and the canvas what the features provide; runs once, as the grid's chunk
// arrives and before the grid first draws.
import { provideModes } from '../shell/layout/modeConfig';
import { finishSavesWhenWindowCloses } from '../shell/stores/pendingSaves';
import { askBeforeLeavingUnsavedWork } from '../shell/stores/unsavedWork';
import { MODES } from './modes';
import { registerReceivers } from './receivers';

export function composeStudio(): void {
  provideModes(MODES);
  registerReceivers();
  finishSavesWhenWindowCloses();
  askBeforeLeavingUnsavedWork();
}
