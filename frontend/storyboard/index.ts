// The storyboard and character library as other features see them (the views load as a
// chunk of their own, from the mode registry).
export { useStoryboardStore, createStoryboardStore, type StoryboardState } from './storyboardStore';
export { createCharacterFromImage, fetchOrbekCharacters } from './storyboardClient';
export { toCharacterHandle, type Character, type CharacterReference } from './storyboardRecords';
