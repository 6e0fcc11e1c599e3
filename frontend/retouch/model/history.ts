// The undo history of the edited picture and the rules that keep late answers off it.
import { pictureBytes, type Picture } from './picture';

export const HISTORY_LIMIT = 20;
/** The entries' pixels together stay within this; the newest entry always stays. */
export const HISTORY_BYTES = 512 * 2 ** 20;

export interface ImageHistory {
  currentImage: Picture | null;
  /** Oldest first. */
  history: readonly Picture[];
  historyIndex: number;
  /** Bumped whenever another picture is loaded; answers started before belong to the old one. */
  loadEpoch: number;
}

export const EMPTY_HISTORY: ImageHistory = { currentImage: null, history: [], historyIndex: -1, loadEpoch: 0 };

/** The newest entries that fit HISTORY_LIMIT and HISTORY_BYTES, at least the last one. */
function bounded(entries: readonly Picture[]): readonly Picture[] {
  let bytes = 0;
  let first = entries.length;
  while (first > 0 && entries.length - first < HISTORY_LIMIT) {
    bytes += pictureBytes(entries[first - 1]);
    if (bytes > HISTORY_BYTES && first < entries.length) break;
    first--;
  }
  return entries.slice(first);
}

/**
 * Keeps the entries up to the one shown, appends the new one as the shown image and
 * keeps the newest that fit the bounds; undone steps are dropped.
 */
export function pushHistory<S extends ImageHistory>(s: S, image: Picture): S {
  const history = bounded([...s.history.slice(0, s.historyIndex + 1), image]);
  return { ...s, history, historyIndex: history.length - 1, currentImage: image };
}

export const canUndo = (s: ImageHistory) => s.historyIndex > 0;
export const canRedo = (s: ImageHistory) => s.historyIndex < s.history.length - 1;

function stepTo<S extends ImageHistory>(s: S, index: number): S {
  return { ...s, historyIndex: index, currentImage: s.history[index] };
}

/** The state one step back, or the same state when there is nothing to undo. */
export function undo<S extends ImageHistory>(s: S): S {
  return canUndo(s) ? stepTo(s, s.historyIndex - 1) : s;
}

export function redo<S extends ImageHistory>(s: S): S {
  return canRedo(s) ? stepTo(s, s.historyIndex + 1) : s;
}

/** A loaded picture: the only entry, in a new epoch. */
export function loadPicture<S extends ImageHistory>(s: S, image: Picture): S {
  return { ...s, currentImage: image, history: [image], historyIndex: 0, loadEpoch: s.loadEpoch + 1 };
}

/** What an operation remembers when it starts. */
export interface OperationTicket {
  loadEpoch: number;
  image: Picture | null;
}

export const startOperation = (s: ImageHistory): OperationTicket => ({ loadEpoch: s.loadEpoch, image: s.currentImage });

/**
 * Whether an operation's end may still touch the store: its result, its error and its
 * busy flag. After a load the flags belong to the new picture, so none of them.
 */
export const isSamePicture = (t: OperationTicket, s: ImageHistory) => t.loadEpoch === s.loadEpoch;

/** For answers that describe the pixels they were computed from (a selection mask): any change drops them. */
export const isSameImage = (t: OperationTicket, s: ImageHistory) => isSamePicture(t, s) && t.image === s.currentImage;

/** An operation's picture result: a new entry, unless the picture changed meanwhile (then null). */
export function settleResult<S extends ImageHistory>(t: OperationTicket, s: S, image: Picture): S | null {
  return isSamePicture(t, s) ? pushHistory(s, image) : null;
}
