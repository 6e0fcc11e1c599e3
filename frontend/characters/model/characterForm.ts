// The character create form: tags, the @-handle that follows the name, when the create
// button works, and what a submit sends.
import { toCharacterHandle, type GuidedChoices } from '../records';

/** The tag list with the typed text added: commas removed, trimmed, no empties, no repeats. */
export function withTag(tags: readonly string[], typed: string): readonly string[] {
  const tag = typed.replace(/,/g, '').trim();
  return !tag || tags.includes(tag) ? tags : [...tags, tag];
}

/** The handle after the name changes: it follows the name until it is typed by hand. */
export function followingHandle(previousName: string, name: string, handle: string): string {
  return handle === '' || handle === toCharacterHandle(previousName) ? toCharacterHandle(name) : handle;
}

export interface CharacterDraft {
  name: string;
  description: string;
  handle: string;
  tags: readonly string[];
  /** Text still in the tag input. */
  pendingTag: string;
  style: string;
  guidedChoices: GuidedChoices;
  hasPhoto: boolean;
  /** The angle of the photo; null until one is chosen. */
  angle: string | null;
}

export function createButton(draft: CharacterDraft, loading: boolean) {
  const label = loading ? 'Creating...' : draft.hasPhoto ? 'Create from Photo' : 'Create Character';
  const disabled = loading || !draft.name.trim() || (draft.hasPhoto ? !draft.angle : !draft.description.trim());
  return { label, disabled, needsAngle: draft.hasPhoto && !draft.angle };
}

/** Guided choices travel only when at least one group is chosen. */
export const chosenGuides = (choices: GuidedChoices): GuidedChoices | undefined => (Object.keys(choices).length ? choices : undefined);

/** What a submit without a photo creates; null when the form is not complete. */
export function characterToCreate(draft: CharacterDraft) {
  const name = draft.name.trim();
  const description = draft.description.trim();
  if (!name || !description) return null;
  return {
    name,
    description,
    tags: [...withTag(draft.tags, draft.pendingTag)],
    style: draft.style,
    handle: draft.handle.trim() || toCharacterHandle(name),
    guidedChoices: chosenGuides(draft.guidedChoices),
  };
}
