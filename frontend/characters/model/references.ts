// A character's reference slots, the numbers the page gives them, and its consistency line.
import type { Character, CharacterReference } from '../records';

export const REFERENCE_ANGLES = ['front', 'back', 'profile', 'closeup'] as const;
export type ReferenceAngle = (typeof REFERENCE_ANGLES)[number];

export const REFERENCE_ANGLE_LABELS: Readonly<Record<ReferenceAngle, string>> = {
  front: 'Front',
  back: 'Back',
  profile: 'Profile',
  closeup: 'Close',
};

/** Where the page numbers a slot itself, slot p stands for number p + 1. */
export const slotNumber = (angle: ReferenceAngle) => REFERENCE_ANGLES.indexOf(angle) + 1;

/** "Front" for 1 and so on; a number without a slot reads "Shot n". */
export const referenceNumberLabel = (n: number) => {
  const angle = REFERENCE_ANGLES[n - 1];
  return angle ? REFERENCE_ANGLE_LABELS[angle] : `Shot ${n}`;
};

/** The reference shown in each slot, by its type. */
export function referenceSlots(references: readonly CharacterReference[] | null | undefined) {
  return REFERENCE_ANGLES.map((angle) => ({
    angle,
    number: slotNumber(angle),
    ref: references?.find((r) => r.type === angle) ?? null,
  }));
}

/** Where an edit of reference `source` can be carried: the other slots that hold a reference. */
export const propagateTargets = (references: readonly CharacterReference[] | null | undefined, source: number) =>
  referenceSlots(references)
    .filter((s) => s.ref && s.number !== source)
    .map((s) => s.number);

export interface ConsistencyLine {
  passed: boolean;
  text: string;
  /** Whole percent with "%", or empty text without a confidence. */
  confidence: string;
}

/** Hidden (null) while unchecked; passed for 1; any other value lists the issues. */
export function consistencyLine(
  c: Pick<Character, 'validation_passed' | 'validation_issues' | 'validation_confidence'>,
): ConsistencyLine | null {
  const passed = Number(c.validation_passed ?? 0);
  if (passed === 0) return null;
  const issues = c.validation_issues ?? [];
  const confidence = typeof c.validation_confidence === 'number' ? `${Math.round(c.validation_confidence * 100)}%` : '';
  if (passed === 1) return { passed: true, text: 'Consistency check passed', confidence };
  return { passed: false, text: `Consistency issues detected${issues.length ? ` — ${issues.join('; ')}` : ''}`, confidence };
}
