// What a shot card shows: which picture, the image-take carousel and the video button.
import type { ImageTake, StoryboardShot } from './records';
import { countOf } from './texts';

export type ShotCardMode = 'storyboard' | 'motion' | 'video' | 'review';

export type ShotPicture =
  | { kind: 'video'; url: string; overlay: boolean }
  | { kind: 'image'; url: string; overlay: boolean }
  | { kind: 'progress' }
  | { kind: 'empty' };

/**
 * The video in the video and review modes, else the image (the take being looked at, when
 * one is), else progress while it generates. In the video mode a picture that is being
 * made again carries the progress over it.
 */
export function shotPicture(shot: StoryboardShot, mode: ShotCardMode, generating: boolean, shownTake: ImageTake | null): ShotPicture {
  const overlay = mode === 'video' && generating;
  if ((mode === 'video' || mode === 'review') && shot.video_url) return { kind: 'video', url: shot.video_url, overlay };
  if (shot.image_url) return { kind: 'image', url: shownTake?.image_url ?? shot.image_url, overlay };
  return generating ? { kind: 'progress' } : { kind: 'empty' };
}

/** The carousel looks at the current image (-1) or a take (0: the newest). */
export const CURRENT = -1;

/** The take at `index`; an index the list no longer has falls back to the current image. */
export const shownTake = (takes: readonly ImageTake[], index: number): ImageTake | null => takes[index] ?? null;

export function carousel(takes: readonly ImageTake[], index: number) {
  const at = shownTake(takes, index) ? index : CURRENT;
  return {
    index: at,
    label: at === CURRENT ? 'Current' : `Take ${at + 1} / ${takes.length}`,
    older: at < takes.length - 1 ? at + 1 : null,
    newer: at === CURRENT ? null : at - 1,
  };
}

export const takesTooltip = (count: number) => countOf(count, 'previous take');

/** The one button of the video mode. */
export const videoButton = (shot: StoryboardShot, generating: boolean) =>
  shot.video_url ? 'Regenerate' : generating ? 'Generating...' : 'Generate';
