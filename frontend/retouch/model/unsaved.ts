// Whether the Retouch picture holds edits the gallery has not got: a picture other than
// the one loaded or the last saved (an edit, a table, a film look, a crop), a tone not
// yet applied, or pastes not yet placed.
import type { Picture } from './picture';
import { hasTone, type ToneValues } from './tone';

export interface UnsavedState extends ToneValues {
  currentImage: Picture | null;
  savedImages: readonly Picture[];
  floatingOverlays: readonly unknown[];
}

export const hasUnsavedEdits = (s: UnsavedState): boolean =>
  s.currentImage !== null && (!s.savedImages.includes(s.currentImage) || hasTone(s) || s.floatingOverlays.length > 0);
