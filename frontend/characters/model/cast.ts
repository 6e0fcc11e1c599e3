// The characters a storyboard project casts, picked by hand in the library.

export const MAX_SELECTED_CHARACTERS = 4;

/** A click on a character: off when chosen, on while fewer than four are chosen. */
export function toggledSelection(selection: ReadonlySet<string>, id: string): ReadonlySet<string> {
  if (selection.has(id)) return new Set([...selection].filter((s) => s !== id));
  return selection.size < MAX_SELECTED_CHARACTERS ? new Set([...selection, id]) : selection;
}
