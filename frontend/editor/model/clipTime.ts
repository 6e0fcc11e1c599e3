import type { EditorClip } from './records';

type Timed = Pick<EditorClip, 'startTime' | 'duration' | 'trimStart' | 'speed' | 'reversed'>;

export function clipEnd(clip: Pick<EditorClip, 'startTime' | 'duration'>): number {
  return clip.startTime + clip.duration;
}

/** The source second a clip shows at timeline time t; a reversed clip runs its span backwards. */
export function sourceTimeAt(clip: Timed, t: number): number {
  const into = (t - clip.startTime) * clip.speed;
  return clip.reversed ? clip.trimStart + clip.duration * clip.speed - into : clip.trimStart + into;
}

/** Times are sums of floats; comparisons against a limit allow this much noise. */
export const timeEpsilon = 1e-9;

/** Trims never make a clip shorter. */
export const minClipDuration = 0.1;
