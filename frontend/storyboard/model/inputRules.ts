// What the storyboard's typed fields accept: the concept, the custom film length and a
// shot's length.
import type { ImageModelKey } from './records';

export const CONCEPT_MAX_LENGTH = 2000;

/** Characters need the larger image model; until it is chosen (or characters are off) the concept waits. */
export function conceptGate(concept: string, skipCharacters: boolean, imageModel: ImageModelKey) {
  const needsKlein = !skipCharacters && imageModel === 'z-image';
  return { needsKlein, canContinue: concept.trim() !== '' && !needsKlein };
}

export const CUSTOM_DURATION_MIN = 10;
export const CUSTOM_DURATION_MAX = 300;

/** The custom film length: whole seconds written as digits only, from 10 to 300; else null. */
export function parseCustomDuration(text: string): number | null {
  const t = text.trim();
  if (!/^\d+$/.test(t)) return null;
  const seconds = Number(t);
  return seconds >= CUSTOM_DURATION_MIN && seconds <= CUSTOM_DURATION_MAX ? seconds : null;
}

/** The shot lengths the server stores, in seconds. */
export const SHOT_SECONDS_MIN = 0.1;
export const SHOT_SECONDS_MAX = 600;

export interface ShotDurationEdit {
  /** The length to save, or null when there is nothing to save. */
  save: number | null;
  /** Why the length saved is not the one typed (it was beyond what a shot holds). */
  note: string | null;
}

/**
 * A shot's new length: a number above 0, kept to what the server stores, saved when it
 * differs from the current one. A length kept to a bound says so.
 */
export function shotDurationEdit(text: string, current: number): ShotDurationEdit {
  const typed = text.trim() ? Number(text) : NaN;
  if (!Number.isFinite(typed) || typed <= 0) return { save: null, note: null };
  const seconds = Math.min(SHOT_SECONDS_MAX, Math.max(SHOT_SECONDS_MIN, typed));
  const note =
    typed > SHOT_SECONDS_MAX ? `${SHOT_SECONDS_MAX} s is the most` : typed < SHOT_SECONDS_MIN ? `${SHOT_SECONDS_MIN} s is the least` : null;
  return { save: seconds !== current ? seconds : null, note };
}
