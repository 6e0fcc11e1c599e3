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

/** A shot's new length: a number above 0, kept to what the server stores, that differs from the current one; else null. */
export function parseShotDuration(text: string, current: number): number | null {
  if (!text.trim()) return null;
  const typed = Number(text);
  if (!Number.isFinite(typed) || typed <= 0) return null;
  const seconds = Math.min(SHOT_SECONDS_MAX, Math.max(SHOT_SECONDS_MIN, typed));
  return seconds !== current ? seconds : null;
}
