// One mapping between time and the track area's pixels, shared by drawing, hit tests,
// drops and menus, so what is drawn and what is hit always agree.
import { getTotalDuration, type EditorClip, type EditorTrack } from '../../model';

export interface TimelineView {
  zoomLevel: number;
  scrollOffset: number;
}

export const edgeWidthPx = 6;
export const trackHeaderWidthPx = 100;

export const timeToX = (t: number, view: TimelineView) => t * view.zoomLevel - view.scrollOffset;
export const xToTime = (x: number, view: TimelineView) => (x + view.scrollOffset) / view.zoomLevel;

/** Each track's top edge, in the order of `tracks`. */
export function trackTops(tracks: readonly Pick<EditorTrack, 'height'>[]): number[] {
  const tops: number[] = [];
  let y = 0;
  for (const track of tracks) {
    tops.push(y);
    y += track.height;
  }
  return tops;
}

/** The tops of the tracks where the video tracks end and the audio tracks begin. */
export function videoAudioSeams(tracks: readonly Pick<EditorTrack, 'height' | 'kind'>[]): number[] {
  const tops = trackTops(tracks);
  return tracks.flatMap((t, i) => (i > 0 && t.kind === 'audio' && tracks[i - 1].kind === 'video' ? [tops[i]] : []));
}

/** The seconds the timeline can scroll through: the last clip's end and room after it. */
export const contentSeconds = (clips: readonly EditorClip[]) => getTotalDuration(clips) + 10;

/** The track at a y of the track area; below the last track, the last one; none without tracks. */
export function trackIndexAt(tracks: readonly Pick<EditorTrack, 'height'>[], y: number): number {
  let bottom = 0;
  for (let index = 0; index < tracks.length; index += 1) {
    bottom += tracks[index].height;
    if (bottom > y) return index;
  }
  return tracks.length - 1;
}

/** A clip's drawn width: never so thin it can't be seen or grabbed. */
export const clipWidthPx = (duration: number, zoomLevel: number) => Math.max(4, duration * zoomLevel);

/** Room beyond the area's edges, so a clip's selection glow at an edge is drawn too. */
const offscreenMarginPx = 16;

/** The clips drawn in an area `width` pixels wide; the rest lie wholly out of sight. */
export function clipsInView<C extends Pick<EditorClip, 'startTime' | 'duration'>>(
  clips: readonly C[],
  view: TimelineView,
  width: number,
): C[] {
  return clips.filter((c) => {
    const left = timeToX(c.startTime, view);
    return left < width + offscreenMarginPx && left + clipWidthPx(c.duration, view.zoomLevel) > -offscreenMarginPx;
  });
}

export type ClipEdge = 'left' | 'right' | 'body';

export interface Hit {
  clip: EditorClip;
  edge: ClipEdge;
}

/** The first clip in clip order under the point; the left edge is tested before the right. */
export function hitTest(
  clips: readonly EditorClip[],
  tracks: readonly EditorTrack[],
  x: number,
  y: number,
  view: TimelineView,
): Hit | null {
  const t = xToTime(x, view);
  const k = trackIndexAt(tracks, y);
  const clip = clips.find((c) => c.trackIndex === k && c.startTime <= t && t <= c.startTime + c.duration);
  if (!clip) return null;
  const left = timeToX(clip.startTime, view);
  const right = timeToX(clip.startTime + clip.duration, view);
  const edge: ClipEdge = x - left < edgeWidthPx ? 'left' : right - x < edgeWidthPx ? 'right' : 'body';
  return { clip, edge };
}

export function rulerStep(zoomLevel: number): number {
  if (zoomLevel < 15) return 10;
  if (zoomLevel < 30) return 5;
  if (zoomLevel < 60) return 2;
  if (zoomLevel > 200) return 0.5;
  return 1;
}

export interface RulerTick {
  time: number;
  major: boolean;
}

export function rulerTicks(contentSeconds: number, zoomLevel: number): RulerTick[] {
  const step = rulerStep(zoomLevel);
  const ticks: RulerTick[] = [];
  // Counted in whole steps, so 0.5 s steps do not drift.
  for (let i = 0; i * step <= contentSeconds + 1e-9; i += 1) {
    const time = i * step;
    const major = step < 1 ? time % 1 < 0.01 : step >= 5 ? time % step === 0 : time % 5 === 0;
    ticks.push({ time, major });
  }
  return ticks;
}

export function formatRulerTime(seconds: number): string {
  const minutes = Math.floor(seconds / 60);
  const rest = seconds - minutes * 60;
  return `${minutes}:${rest < 10 ? '0' : ''}${rest.toFixed(1)}`;
}

export type DroppedKind = 'image' | 'audio' | 'video';

const imageExtensions = new Set(['png', 'jpg', 'jpeg', 'gif', 'webp', 'bmp', 'tif', 'tiff']);
const audioExtensions = new Set(['mp3', 'wav', 'flac', 'aac', 'ogg', 'm4a', 'wma']);

export function droppedFileKind(name: string): DroppedKind {
  const dot = name.lastIndexOf('.');
  const extension = dot >= 0 ? name.slice(dot + 1).toLowerCase() : '';
  if (imageExtensions.has(extension)) return 'image';
  if (audioExtensions.has(extension)) return 'audio';
  return 'video';
}

/** An audio item belongs on an audio track, everything else on a video track. */
export const fitsTrack = (type: string | undefined, track: Pick<EditorTrack, 'kind'>) =>
  ((type ?? 'video') === 'audio') === (track.kind === 'audio');

/** The length a placed item takes on the timeline when the item gives none. */
export const placedLength = (type: string | undefined, duration: number | undefined) => (duration ? duration : type === 'image' ? 5 : 3);
