// The fixed choice lists of the storyboard's stages.
import type { FrameMode, ImageModelKey, VideoMode } from '../model/records';
import type { StoryboardLoadingKey } from '../model/stages';

export const STORYBOARD_MEDIUMS: ReadonlyArray<[string, string]> = [
  ['short_film', 'Short Film'],
  ['commercial', 'Commercial'],
  ['music_video', 'Music Video'],
  ['trailer', 'Trailer'],
  ['documentary', 'Documentary'],
  ['art_film', 'Art Film'],
  ['freeform', 'Freeform'],
];

export const STORYBOARD_IMAGE_MODELS: ReadonlyArray<[ImageModelKey, string, string]> = [
  ['z-image', 'Z-Image Turbo', 'Fast, 8 steps'],
  ['klein-9b', 'Flux.2 - Klein (9B)', 'Best quality, 12 steps'],
];

export const SHOT_CAMERA_ANGLES: ReadonlyArray<[string, string]> = [
  ['', 'Auto'],
  ['extreme close-up', 'Extreme CU'],
  ['close-up', 'Close-up'],
  ['medium close-up', 'Medium CU'],
  ['medium shot', 'Medium'],
  ['full body shot', 'Full Body'],
  ['wide shot', 'Wide'],
  ['extreme wide shot', 'Extreme Wide'],
  ['low angle', 'Low Angle'],
  ['high angle', 'High Angle'],
  ["bird's eye view", "Bird's Eye"],
  ['dutch angle', 'Dutch Angle'],
  ['over the shoulder', 'OTS'],
  ['profile view', 'Profile'],
  ['three quarter view', '3/4 View'],
];

export const FRAME_MODES: ReadonlyArray<[FrameMode, string, string]> = [
  ['first', 'First Frame', 'Storyboard image drives the opening frame (default I2V)'],
  ['last', 'Last Frame', 'Storyboard image drives the final frame (T2V guided to target end)'],
  ['both', 'First + Last', 'Interpolation between storyboard image and a chosen end frame'],
  ['none', 'Text Only', 'Pure text-to-video, no image conditioning'],
];

export const VIDEO_QUALITY_MODES: ReadonlyArray<[VideoMode, string]> = [
  ['fast', 'Fast'],
  ['quality', 'Quality'],
  ['best', 'Best'],
];

export const LOADING_LABELS: Readonly<Record<StoryboardLoadingKey, string>> = {
  project: 'Opening project',
  synopses: 'Generating synopses',
  style: 'Analyzing style',
  breakdown: 'Breaking down shots',
  motion: 'Writing motion prompts',
};

export const STORYBOARD_WAIT_QUIPS: Readonly<Record<StoryboardLoadingKey, readonly string[]>> = {
  project: ['Pulling the storyboard off the shelf...', 'Dusting off the index cards...'],
  synopses: [
    'Brewing three wildly different stories...',
    'Asking the muse for a second opinion...',
    'Crossing out the obvious endings...',
    'Giving the hero a reason to care...',
    'Rehearsing the plot twist in the mirror...',
    'Trimming the subplot nobody asked for...',
    'Sketching the first scene on a napkin...',
    'Weighing tragedy against comedy...',
  ],
  style: [
    'Squinting at color palettes...',
    'Holding swatches up to the light...',
    'Arguing about film grain...',
    'Matching moods to lenses...',
    'Testing shadows for drama...',
    'Choosing between warm and moody...',
  ],
  breakdown: [
    "Placing cameras that don't exist yet...",
    'Counting beats on the storyboard...',
    'Sliding shots around the timeline...',
    'Marking where the light falls...',
    'Drawing arrows for the camera moves...',
    'Pinning index cards to the wall...',
    'Measuring every shot with a stopwatch...',
    'Finding the perfect cut point...',
  ],
  motion: [
    'Choreographing the invisible dance of the camera...',
    'Teaching the clouds when to drift...',
    'Timing the slow push-in...',
    'Deciding who turns their head first...',
    'Easing into the dolly move...',
    'Letting the wind find the curtains...',
    'Pacing footsteps across the frame...',
    'Nudging the sunrise along...',
  ],
};
