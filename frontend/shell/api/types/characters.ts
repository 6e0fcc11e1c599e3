// Character records shared with the storyboard.

export interface CharacterReference {
  type: string;
  url: string;
  shot_number?: number | null;
}
