// One undo step per gesture on a control: the first change of a drag or of a key press takes
// the snapshot, the release ends the gesture. A slider dragged across a hundred values is one
// step, and does not push the rest of the history out.
export interface UndoGesture {
  change(apply: () => void): void;
  end(): void;
}

export function createUndoGesture(pushUndo: () => void): UndoGesture {
  let open = false;
  return {
    change(apply) {
      if (!open) pushUndo();
      open = true;
      apply();
    },
    end() {
      open = false;
    },
  };
}

/** A typed number, or the fallback while the text is no number yet ("", "-", "."). */
export function numberOr(text: string, fallback: number): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : fallback;
}
