// The character creation wizard (the characters a synopsis names that the library lacks)
// and the photo upload review, as phases moved by events. A failed generation goes back to
// the review step it was started from and offers Retry and Skip, never a dead end.
import type { CharacterWizardState, WizardEntry, WizardPhase } from '../records';

export type WizardStep = 'front' | 'angles';

export type WizardEvent =
  | { type: 'start'; queue: WizardEntry[] }
  /** The character of the current entry exists. */
  | { type: 'created'; characterId: string }
  | { type: 'generate'; step: WizardStep }
  | { type: 'generated'; step: WizardStep }
  | { type: 'generateFailed'; step: WizardStep }
  /** Approve & Next/Finish, Skip, or a creation that failed: on to the next entry. */
  | { type: 'next' }
  | { type: 'uploadStarted'; angle: string }
  | { type: 'uploaded'; characterId: string; description: string }
  | { type: 'uploadFailed' }
  | { type: 'reanalyze' }
  | { type: 'described'; description: string }
  | { type: 'describeFailed' }
  /** The description approved, or Cancel. */
  | { type: 'close' };

const REVIEW_OF: Record<WizardStep, 'review-front' | 'review-full'> = { front: 'review-front', angles: 'review-full' };
const GENERATING_OF: Record<WizardStep, WizardPhase> = { front: 'generating-front', angles: 'generating-angles' };
/** The front is made first and again from its review; the angles from either review. */
const STARTS_FROM: Record<WizardStep, readonly WizardPhase[]> = {
  front: ['generating-front', 'review-front'],
  angles: ['review-front', 'review-full'],
};

const isSynopsisWizard = (w: CharacterWizardState | null): w is CharacterWizardState => !!w && !w.uploadMode && w.phase !== 'done';

function nextEntry(w: CharacterWizardState): CharacterWizardState {
  const currentIndex = w.currentIndex + 1;
  const phase: WizardPhase = currentIndex < w.queue.length ? 'generating-front' : 'done';
  return { queue: w.queue, currentIndex, currentCharId: null, phase };
}

/** The wizard after an event; an event that does not fit the phase changes nothing. */
export function wizardAfter(w: CharacterWizardState | null, e: WizardEvent): CharacterWizardState | null {
  switch (e.type) {
    case 'start':
      return e.queue.length ? { queue: e.queue, currentIndex: 0, currentCharId: null, phase: 'generating-front' } : w;
    case 'uploadStarted':
      return {
        queue: [],
        currentIndex: 0,
        currentCharId: null,
        phase: 'upload-captioning',
        uploadMode: true,
        uploadAngleType: e.angle,
        vlmDescription: '',
      };
    case 'close':
      return null;
  }
  if (!w) return w;

  if (w.uploadMode) {
    switch (e.type) {
      case 'uploaded':
        return w.phase === 'upload-captioning'
          ? { ...w, currentCharId: e.characterId, vlmDescription: e.description, phase: 'upload-review-description' }
          : w;
      case 'uploadFailed':
        return w.currentCharId ? w : null;
      case 'reanalyze':
        return w.currentCharId && w.phase === 'upload-review-description' ? { ...w, phase: 'upload-captioning' } : w;
      case 'described':
        return w.currentCharId ? { ...w, vlmDescription: e.description, phase: 'upload-review-description' } : w;
      case 'describeFailed':
        return w.currentCharId ? { ...w, phase: 'upload-review-description' } : w;
      default:
        return w;
    }
  }

  if (!isSynopsisWizard(w)) return w;
  switch (e.type) {
    case 'created':
      return w.currentCharId ? w : { ...w, currentCharId: e.characterId };
    case 'generate': {
      if (!w.currentCharId || !STARTS_FROM[e.step].includes(w.phase)) return w;
      const returnPhase = e.step === 'angles' && w.phase === 'review-full' ? 'review-full' : 'review-front';
      return { ...stripFailure(w), phase: GENERATING_OF[e.step], returnPhase };
    }
    case 'generated':
      return w.phase === GENERATING_OF[e.step] ? { ...stripFailure(w), phase: REVIEW_OF[e.step] } : w;
    case 'generateFailed':
      if (w.phase !== GENERATING_OF[e.step]) return w;
      return { ...stripFailure(w), phase: w.returnPhase ?? REVIEW_OF[e.step], failed: e.step };
    case 'next':
      return nextEntry(w);
    default:
      return w;
  }
}

function stripFailure(w: CharacterWizardState): CharacterWizardState {
  const rest = { ...w };
  delete rest.failed;
  delete rest.returnPhase;
  return rest;
}

export const wizardEntry = (w: CharacterWizardState | null): WizardEntry | null => (w && !w.uploadMode && w.queue[w.currentIndex]) || null;

/** The character the wizard creates for an entry; without a description the name describes it. */
export const entryCharacter = (entry: WizardEntry) => ({
  name: entry.name,
  description: entry.visual_description || entry.name,
  tags: [] as string[],
});

export type ReviewAction = 'regenerate' | 'retry' | 'approve' | 'skip';

/**
 * The buttons of a synopsis-wizard review step. Skip is always there, so a front picture that
 * never arrives cannot leave the step without a way on.
 */
export function reviewActions(w: CharacterWizardState | null, hasFront: boolean): ReviewAction[] {
  if (!isSynopsisWizard(w) || (w.phase !== 'review-front' && w.phase !== 'review-full')) return [];
  if (w.failed) return ['retry', 'skip'];
  if (w.phase === 'review-front' && !hasFront) return ['skip'];
  return ['regenerate', 'approve', 'skip'];
}

/** "Approve & Finish" on the last entry, else "Approve & Next Character". */
export const isLastEntry = (w: CharacterWizardState | null) => !!w && w.currentIndex >= w.queue.length - 1;
