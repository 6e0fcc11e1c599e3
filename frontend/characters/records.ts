// Records of the character library, as the server's character API carries them, and the
// creation wizard's state.

import type { CharacterReference } from '../shell/api/types';

export type { CharacterReference };

export interface Character {
  character_id: string;
  name: string;
  description: string;
  tags: string[];
  style: string;
  handle: string;
  references: CharacterReference[];
  validation_passed?: boolean | null;
  validation_issues?: string[] | null;
  validation_confidence?: number | null;
}

/** What the server stores of a character's name and description. */
export const CHARACTER_NAME_MAX = 100;
export const CHARACTER_DESCRIPTION_MAX = 5000;

/** Lower case, only a-z, 0-9 and "_", at most 30 characters. */
export function toCharacterHandle(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9_]/g, '')
    .slice(0, 30);
}

/** Group key of the guided choices to the chosen option label. */
export type GuidedChoices = Record<string, string>;

export type WizardPhase =
  'generating-front' | 'review-front' | 'generating-angles' | 'review-full' | 'done' | 'upload-captioning' | 'upload-review-description';

export interface WizardEntry {
  name: string;
  visual_description: string;
}

export interface CharacterWizardState {
  queue: WizardEntry[];
  currentIndex: number;
  currentCharId: string | null;
  phase: WizardPhase;
  uploadMode?: boolean;
  uploadAngleType?: string;
  vlmDescription?: string;
  /** The generation that failed last, offered again as "Retry"; absent when none failed. */
  failed?: 'front' | 'angles';
  /** The review step a running generation returns to when it fails. */
  returnPhase?: 'review-front' | 'review-full';
}
