// The storyboard and character library as other features see them.
export { useStoryboardStore, createStoryboardStore, type StoryboardState } from './storyboardStore';
export { createCharacterFromImage, fetchOrbekCharacters } from './storyboardClient';
export { toCharacterHandle, type Character, type CharacterReference } from './storyboardRecords';
export { StoryboardView } from './views/StoryboardView';
export { CharacterLibrary } from './characters/CharacterLibrary';
