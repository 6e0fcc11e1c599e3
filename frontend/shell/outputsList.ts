// The outputs list as new outputs join it. A library of 20,000 must not cost the page a pass
// over every record per new output: the list keeps its file names for the newest list it grew
// into, and a list made by new outputs alone remembers what it grew from and by, so that what
// is derived from it (the gallery's choices) can grow the same way.
import type { OutputRecord } from './api/types';

type OutputList = readonly OutputRecord[];

/** The file names of a list; handed on to the list it grows into, so only the newest keeps one. */
const namesOfList = new WeakMap<OutputList, Set<string>>();
const grownFrom = new WeakMap<OutputList, { base: OutputList; added: OutputList }>();

function namesOf(list: OutputList): Set<string> {
  let names = namesOfList.get(list);
  if (!names) namesOfList.set(list, (names = new Set(list.map((output) => output.filename))));
  return names;
}

/** Whether the list holds the file. */
export const listsOutput = (list: OutputList, filename: string) => namesOf(list).has(filename);

/** The list and the records in front of it, when `list` was made by new outputs alone. */
export const outputsGrownFrom = (list: OutputList) => grownFrom.get(list);

/**
 * `outputs` with `added` in front, newest (the last added) first; a file already listed
 * moves to the front with its new record.
 */
export function withNewOutputs(outputs: OutputList, added: OutputList): OutputRecord[] {
  if (added.length === 0) return outputs as OutputRecord[];
  const names = new Set<string>();
  const front: OutputRecord[] = [];
  for (let i = added.length - 1; i >= 0; i--) {
    if (names.has(added[i].filename)) continue;
    names.add(added[i].filename);
    front.push(added[i]);
  }
  const listed = namesOf(outputs);
  if (front.some((output) => listed.has(output.filename))) {
    return [...front, ...outputs.filter((output) => !names.has(output.filename))];
  }
  const next = [...front, ...outputs];
  for (const name of names) listed.add(name);
  namesOfList.delete(outputs);
  namesOfList.set(next, listed);
  grownFrom.set(next, { base: outputs, added: front });
  return next;
}
