// The character library as other features see it: its records, its store, the requests
// other modes make, the "@" mention rule and the library's view (the storyboard's cast stage
// shows it too).
export { useCharacterStore, createCharacterStore, type CharacterStore, type CharacterState } from './characterStore';
export { createCharacterFromImage, fetchOrbekCharacters } from './charactersClient';
export {
  toCharacterHandle,
  type Character,
  type CharacterReference,
  type CharacterWizardState,
  type GuidedChoices,
  type WizardEntry,
} from './records';
export { mentionAtCaret, removeMention, type Mention, type MentionCharacters } from './model/mentions';
export { CharacterLibrary } from './views/CharacterLibrary';
