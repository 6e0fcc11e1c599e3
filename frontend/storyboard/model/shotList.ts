// Shot list operations as the server performs them (shots are numbered 1..N in list order
// and every change renumbers them), and the renumbering of page state kept by shot number.
import type { Character } from '../../characters';
import type { StoryboardShot } from './records';

/** Old shot number to new, or null for a shot that is gone. */
export type Renumbering = (shotNumber: number) => number | null;

/** Whether moving `from` behind `toAfter` (0: to the front) would leave it where it is. */
export const isStillReorder = (from: number, toAfter: number) => from === toAfter || from === toAfter + 1;

/** The to-after number of a drag of shot `from` dropped on shot `onto`, or null for no move. */
export function dropToAfter(from: number, onto: number): number | null {
  if (from === onto) return null;
  const toAfter = from < onto ? onto : onto - 1;
  return isStillReorder(from, toAfter) ? null : toAfter;
}

const numbers = (count: number) => Array.from({ length: count }, (_, i) => i + 1);

const byOrder =
  (order: number[]): Renumbering =>
  (n) => {
    const i = order.indexOf(n);
    return i < 0 ? null : i + 1;
  };

/** Shot `from` moves behind the shot whose number is `toAfter` before the move. */
export function reorderNumbering(count: number, from: number, toAfter: number): Renumbering {
  if (from < 1 || from > count || from === toAfter) return byOrder(numbers(count));
  const order = numbers(count).filter((n) => n !== from);
  const after = order.indexOf(toAfter);
  order.splice(toAfter <= 0 ? 0 : after < 0 ? order.length : after + 1, 0, from);
  return byOrder(order);
}

/** A new shot goes in after `after` (0: at the front); the ones behind it move up by one. */
export const insertNumbering =
  (after: number): Renumbering =>
  (n) =>
    n > after ? n + 1 : n;

export const deleteNumbering =
  (deleted: number): Renumbering =>
  (n) =>
    n === deleted ? null : n > deleted ? n - 1 : n;

/** The shots in their new order and numbers; shots that are gone are dropped. */
export function renumberShots(shots: readonly StoryboardShot[], numbering: Renumbering): StoryboardShot[] {
  return shots
    .flatMap((s) => {
      const n = numbering(s.shot_number);
      return n === null ? [] : [s.shot_number === n ? s : { ...s, shot_number: n }];
    })
    .sort((a, b) => a.shot_number - b.shot_number);
}

export function insertShot(shots: readonly StoryboardShot[], after: number, shot: Omit<StoryboardShot, 'shot_number'>) {
  const at = Math.max(0, Math.min(after, shots.length));
  return renumberShots([...renumberShots(shots, insertNumbering(at)), { ...shot, shot_number: at + 1 }], (n) => n);
}

export function renumberSet(set: ReadonlySet<number>, numbering: Renumbering): Set<number> {
  const out = new Set<number>();
  for (const n of set) {
    const m = numbering(n);
    if (m !== null) out.add(m);
  }
  return out;
}

export function renumberMap<V>(map: ReadonlyMap<number, V>, numbering: Renumbering): Map<number, V> {
  const out = new Map<number, V>();
  for (const [n, v] of map) {
    const m = numbering(n);
    if (m !== null) out.set(m, v);
  }
  return out;
}

/** Total length in whole seconds: each shot counts with its rounded length, as 3.4 + 2.3 + 4 reads 9. */
export const totalSeconds = (shots: readonly StoryboardShot[]) =>
  shots.reduce((sum, s) => sum + Math.round(Number(s.recommended_duration) || 0), 0);

/** A renamed character's badges: its old name, as text or as an object's name, becomes the new one. */
export function renameCharacterInShots(shots: readonly StoryboardShot[], oldName: string, newName: string): StoryboardShot[] {
  return shots.map((s) => {
    if (!s.characters?.some((c) => (typeof c === 'string' ? c : c?.name) === oldName)) return s;
    return {
      ...s,
      characters: s.characters.map((c) =>
        typeof c === 'string' ? (c === oldName ? newName : c) : c?.name === oldName ? { ...c, name: newName } : c,
      ),
    };
  });
}

/** The [old, new] names of the characters whose name differs between two lists of the library. */
export function renamedCharacters(before: readonly Character[], now: readonly Character[]): Array<[string, string]> {
  if (before === now) return [];
  const old = new Map(before.map((c) => [c.character_id, c.name]));
  return now.flatMap((c) => {
    const name = old.get(c.character_id);
    return name !== undefined && name !== c.name ? [[name, c.name] as [string, string]] : [];
  });
}
