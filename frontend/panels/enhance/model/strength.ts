// The image enhance strength, an integer 0 to 10, kept as decimal text.

export const STRENGTH_KEY = 'ostrelo_enhance_strength';
export const DEFAULT_STRENGTH = 7;

export const strengthPresets = [
  { label: 'Soft', value: 4, title: 'scale 0.4, 4 steps' },
  { label: 'Medium', value: 7, title: 'scale 0.7, 4 steps' },
  { label: 'Aggressive', value: 10, title: 'scale 1.0, 4 steps' },
] as const;

/** A stored value that is missing, not a whole number or out of range reads as the default. */
export function readStrength(stored: string | null): number {
  if (stored === null || !/^\d+$/.test(stored.trim())) return DEFAULT_STRENGTH;
  const n = Number(stored);
  return n >= 0 && n <= 10 ? n : DEFAULT_STRENGTH;
}
