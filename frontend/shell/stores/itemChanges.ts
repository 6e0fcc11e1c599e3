// Whether a new report of a queue item changes what a view shows of it: the server reports a
// running job many times a second, and a view that only redraws on a real change stays light.
import type { QueueItem } from '../api/types';

const PROGRESS: ReadonlySet<string> = new Set(['progress']);
/** The time a job has run, which the server sends with every step and no view shows. */
const UNSHOWN_PROGRESS: ReadonlySet<string> = new Set(['elapsed']);

/** Whether two reports of one item show the same: every field equal, the progress's too, bar the unshown ones. */
export function sameShownItem(a: QueueItem, b: QueueItem): boolean {
  if (a === b) return true;
  if (!sameBesideProgress(a, b)) return false;
  if (!a.progress || !b.progress) return (a.progress ?? null) === (b.progress ?? null);
  return sameFields(a.progress, b.progress, UNSHOWN_PROGRESS);
}

/** Whether two reports of one item differ in their progress at most (a running job's steps). */
export const sameBesideProgress = (a: QueueItem, b: QueueItem): boolean => a === b || sameFields(a, b, PROGRESS);

function sameFields<T extends object>(a: T, b: T, skipped: ReadonlySet<string>): boolean {
  const keys = Object.keys(a) as (keyof T & string)[];
  if (keys.length !== Object.keys(b).length) return false;
  // The same count, and each of a's in b: the same fields.
  return keys.every((key) => key in b && (skipped.has(key) || sameValue(a[key], b[key])));
}

/** Equal values; a list (an item's character ids) by its entries. */
function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
  return a.every((entry, i) => entry === b[i]);
}
