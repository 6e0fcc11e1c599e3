// The storyboard as other features see it (its view loads as a chunk of its own, from the
// mode registry).
export { useStoryboardStore, createStoryboardStore, type StoryboardState } from './storyboardStore';
