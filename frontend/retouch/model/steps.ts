// What Undo and Redo would do now, the film look on screen counted: the look is rendered
// over the shown entry and becomes an entry of its own only at the next history move.
import { filmValuesOf, isFilmActive, type FilmValues } from './film';
import { canRedo, canUndo, type ImageHistory } from './history';
import type { Picture } from './picture';

export type StepState = ImageHistory & FilmValues & { opticalBaseImage: Picture | null };

/** A film look shown over the current entry, not yet an entry itself. */
export const lookOnScreen = (s: StepState): boolean =>
  !!s.opticalBaseImage && !!s.currentImage && s.currentImage !== s.history[s.historyIndex] && isFilmActive(filmValuesOf(s));

/** Undo takes back a look on screen, else steps back one entry. */
export const canUndoStep = (s: StepState): boolean => lookOnScreen(s) || canUndo(s);

/** A look on screen is a new step, as any edit: the undone steps are not brought back over it. */
export const canRedoStep = (s: StepState): boolean => !lookOnScreen(s) && canRedo(s);
