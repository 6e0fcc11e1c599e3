// Records of the character library, as the server's storyboard API carries them.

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

/** Lower case, only a-z, 0-9 and "_", at most 30 characters. */
export function toCharacterHandle(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9_]/g, '')
    .slice(0, 30);
}
