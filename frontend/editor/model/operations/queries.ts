// Read-only questions about the timeline.
import { clipEnd, timeEpsilon } from '../clipTime';
import type { EditorClip, EditorTrack, TimelineGap } from '../records';

/** The end of the last clip of any kind; 0 without clips. */
export function getTotalDuration(clips: readonly EditorClip[]): number {
  return clips.reduce((end, clip) => Math.max(end, clipEnd(clip)), 0);
}

/** The first clip in document order under the time, on the given track when one is named. */
export function getClipAtTime(
  clips: readonly EditorClip[],
  tracks: readonly EditorTrack[],
  time: number,
  trackId?: string,
): EditorClip | null {
  const trackIndex = trackId === undefined ? -1 : tracks.findIndex((track) => track.id === trackId);
  if (trackId !== undefined && trackIndex < 0) return null;
  return clips.find((clip) => (trackIndex < 0 || clip.trackIndex === trackIndex) && clip.startTime <= time && time < clipEnd(clip)) ?? null;
}

const gapMinimum = 0.1;

/**
 * Empty stretches of a track longer than 0.1 s: before its first clip and between clips
 * neighbouring in start order. Nothing is reported after the last clip.
 */
export function detectGaps(clips: readonly EditorClip[], tracks: readonly EditorTrack[], trackId: string): TimelineGap[] {
  const trackIndex = tracks.findIndex((track) => track.id === trackId);
  if (trackIndex < 0) return [];
  const onTrack = clips.filter((clip) => clip.trackIndex === trackIndex).sort((a, b) => a.startTime - b.startTime);
  const gaps: TimelineGap[] = [];
  if (onTrack.length > 0 && onTrack[0].startTime > gapMinimum + timeEpsilon) {
    gaps.push({ trackId, start: 0, end: onTrack[0].startTime, afterClipId: onTrack[0].id });
  }
  for (let i = 1; i < onTrack.length; i++) {
    const before = onTrack[i - 1];
    const after = onTrack[i];
    if (after.startTime - clipEnd(before) > gapMinimum + timeEpsilon) {
      gaps.push({ trackId, start: clipEnd(before), end: after.startTime, beforeClipId: before.id, afterClipId: after.id });
    }
  }
  return gaps;
}
