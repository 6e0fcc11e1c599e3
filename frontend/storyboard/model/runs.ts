// Which shots an image or video run takes, and what its request names.
import type { StoryboardShot, VideoMode } from './records';

export const VIDEO_FPS = 24;
export const DEFAULT_VIDEO_MODE: VideoMode = 'fast';

export interface VideoRun {
  /** The shots marked as generating, and the very numbers the request names. */
  shotNumbers: number[];
  /** Per-shot quality; JSON keys are the shot numbers as text. */
  shotVideoModes: Record<string, VideoMode>;
}

const modeOf = (s: StoryboardShot) => s.video_mode ?? DEFAULT_VIDEO_MODE;

/** Every shot with a picture, or null when none has one (nothing would start). */
export function videoRun(shots: readonly StoryboardShot[]): VideoRun | null {
  const run = shots.filter((s) => !!s.image_url);
  if (!run.length) return null;
  return {
    shotNumbers: run.map((s) => s.shot_number),
    shotVideoModes: Object.fromEntries(run.map((s) => [String(s.shot_number), modeOf(s)])),
  };
}

export const shotVideoRun = (shot: StoryboardShot): VideoRun => ({
  shotNumbers: [shot.shot_number],
  shotVideoModes: { [String(shot.shot_number)]: modeOf(shot) },
});

/** All shots' numbers, or null for a project without shots. */
export const imageRun = (shots: readonly StoryboardShot[]): number[] | null => (shots.length ? shots.map((s) => s.shot_number) : null);
