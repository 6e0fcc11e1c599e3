// Label helpers shared by the status bar, the generations menu, the canvas and the gallery.

/**
 * The table's own entry for a key the server chose, or undefined: a phase or mode named
 * like "constructor" must not find the object's built-in members.
 */
export function ownEntry<T>(table: Readonly<Record<string, T>>, key: string): T | undefined {
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}

/** "video_stage1" → "Video Stage1", "lofte-edit" → "Lofte Edit". */
export function humanizeKey(key: string): string {
  return key.replace(/[-_]/g, ' ').replace(/(^|\s)(\S)/g, (_match, space: string, letter: string) => space + letter.toUpperCase());
}

/** Whole seconds: "2m 5s", "2m", "59s". Rounded first, so 59.6 reads as "1m". */
export function formatDuration(seconds: number): string {
  const total = Number.isFinite(seconds) ? Math.max(0, Math.round(seconds)) : 0;
  if (total < 60) return `${total}s`;
  const minutes = Math.floor(total / 60);
  const rest = total % 60;
  return rest === 0 ? `${minutes}m` : `${minutes}m ${rest}s`;
}

/** "1 item", "2 items": a count with its noun in the right number. */
export function countOf(n: number, one: string, many = `${one}s`): string {
  return `${n} ${n === 1 ? one : many}`;
}
