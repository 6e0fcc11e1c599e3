// What the storyboard's typed fields accept: the custom film length, a shot's length, tags
// and the @-handle that follows the name.
import { toCharacterHandle } from '../storyboardRecords';

export const CUSTOM_DURATION_MIN = 10;
export const CUSTOM_DURATION_MAX = 300;

/** The custom film length: whole seconds written as digits only, from 10 to 300; else null. */
export function parseCustomDuration(text: string): number | null {
  const t = text.trim();
  if (!/^\d+$/.test(t)) return null;
  const seconds = Number(t);
  return seconds >= CUSTOM_DURATION_MIN && seconds <= CUSTOM_DURATION_MAX ? seconds : null;
}

/** A shot's new length: a number above 0 that differs from the current one; else null. */
export function parseShotDuration(text: string, current: number): number | null {
  if (!text.trim()) return null;
  const seconds = Number(text);
  return Number.isFinite(seconds) && seconds > 0 && seconds !== current ? seconds : null;
}

/** The tag list with the typed text added: trimmed, commas removed, no empties, no repeats. */
export function withTag(tags: readonly string[], typed: string): readonly string[] {
  const tag = typed.replace(/,/g, '').trim();
  return !tag || tags.includes(tag) ? tags : [...tags, tag];
}

/** The handle after the name changes: it follows the name until it is typed by hand. */
export function followingHandle(previousName: string, name: string, handle: string): string {
  return handle === '' || handle === toCharacterHandle(previousName) ? toCharacterHandle(name) : handle;
}
