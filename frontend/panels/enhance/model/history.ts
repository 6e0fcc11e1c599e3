// The undo and redo history of the image results; the current record is what the canvas compares.

export interface ComparePair {
  sourceUrl: string;
  resultUrl: string;
}

export interface ResultHistory {
  records: readonly ComparePair[];
  /** −1 for none shown. */
  index: number;
}

export const EMPTY_HISTORY: ResultHistory = { records: [], index: -1 };

/** Drops every record after the current one and shows the new one. */
export function pushResult(h: ResultHistory, pair: ComparePair): ResultHistory {
  const records = [...h.records.slice(0, h.index + 1), pair];
  return { records, index: records.length - 1 };
}

export const canUndo = (h: ResultHistory) => h.index >= 0;
export const canRedo = (h: ResultHistory) => h.index < h.records.length - 1;

export function undo(h: ResultHistory): ResultHistory {
  return canUndo(h) ? { ...h, index: h.index - 1 } : h;
}

export function redo(h: ResultHistory): ResultHistory {
  return canRedo(h) ? { ...h, index: h.index + 1 } : h;
}

export const shownPair = (h: ResultHistory): ComparePair | null => h.records[h.index] ?? null;
