// Debounced text saves of the storyboard (concept, image prompts, motion prompts). Each
// save names its project and shot when it is scheduled, and saves still waiting are sent
// before anything renumbers the shots, replaces the project or makes the server read them.

export const SAVE_DELAY_MS = 2000;

export type SaveKind = 'concept' | 'prompt' | 'motion';

export interface TextSave {
  kind: SaveKind;
  projectId: string;
  /** The shot's number when the save was scheduled; null for the concept. */
  shotNumber: number | null;
  text: string;
}
