// The viewer's rules: which clip shows at the playhead, where its video stands, and how the
// playback clock moves the playhead.
import type { EditorClip, Subtitle } from '../../model';

/** The picture at p: a video or image clip covering p on the track listed highest. */
export function displayedClip(clips: readonly EditorClip[], p: number): EditorClip | null {
  let best: EditorClip | null = null;
  for (const clip of clips) {
    if (clip.type !== 'video' && clip.type !== 'image') continue;
    if (!(clip.startTime <= p && p < clip.startTime + clip.duration)) continue;
    if (!best || clip.trackIndex < best.trackIndex) best = clip;
  }
  return best;
}

/** Title clips covering p, in clip order. */
export const titlesAt = (clips: readonly EditorClip[], p: number) =>
  clips.filter((c) => c.type === 'text' && c.startTime <= p && p < c.startTime + c.duration);

/** Subtitle cues showing at p: from their start up to, not including, their end. */
export const subtitlesAt = (subtitles: readonly Subtitle[], p: number) => subtitles.filter((s) => s.start <= p && p < s.end);

export function formatViewerTimecode(t: number, fps = 30): string {
  const whole = Math.floor(t);
  const two = (n: number) => String(n).padStart(2, '0');
  const frames = Math.floor((t - whole) * fps + 1e-6);
  return `${two(Math.floor(whole / 3600))}:${two(Math.floor(whole / 60) % 60)}:${two(whole % 60)}:${two(Math.min(fps - 1, frames))}`;
}

/** Rates a media element takes: the browser refuses anything outside 1/16 to 16. */
export function playbackRateFor(speed: number, shuttleSpeed: number): number {
  const rate = speed * (shuttleSpeed === 0 ? 1 : Math.abs(shuttleSpeed));
  if (!Number.isFinite(rate) || rate <= 0) return 1;
  return Math.min(16, Math.max(1 / 16, rate));
}

export interface ClockStep {
  playhead: number;
  /** Reached the end without loop: pause with the playhead where it was. */
  stop: boolean;
}

export function clockStep(p: number, elapsedSeconds: number, shuttleSpeed: number, total: number, loop: boolean): ClockStep {
  const next = p + elapsedSeconds * (shuttleSpeed === 0 ? 1 : shuttleSpeed);
  if (next >= total) return loop ? { playhead: 0, stop: false } : { playhead: p, stop: true };
  if (next < 0) return { playhead: loop ? total : 0, stop: false };
  return { playhead: next, stop: false };
}

const spans = new WeakMap<readonly EditorClip[], number>();
/** The time the scrub bar spans: the last clip's end, at least 0.1 s; kept per clip list, as every step of the playhead asks. */
export function scrubSpan(clips: readonly EditorClip[]): number {
  let span = spans.get(clips);
  if (span === undefined) {
    span = Math.max(
      clips.reduce((end, c) => Math.max(end, c.startTime + c.duration), 0),
      0.1,
    );
    spans.set(clips, span);
  }
  return span;
}

export const scrubFraction = (clientX: number, left: number, width: number) =>
  Math.min(1, Math.max(0, (clientX - left) / Math.max(1, width)));

/** The next time after p where the picture changes clip, and the clip shown from then (or none). */
export function nextCut(clips: readonly EditorClip[], p: number): { at: number; clip: EditorClip | null } | null {
  let at = Infinity;
  for (const clip of clips) {
    if (clip.type !== 'video' && clip.type !== 'image') continue;
    for (const edge of [clip.startTime, clip.startTime + clip.duration]) if (edge > p + 1e-6 && edge < at) at = edge;
  }
  return at === Infinity ? null : { at, clip: displayedClip(clips, at) };
}

/** The last time before p where the picture changes clip, and the clip shown up to then (or none). */
export function previousCut(clips: readonly EditorClip[], p: number): { at: number; clip: EditorClip | null } | null {
  let at = -Infinity;
  for (const clip of clips) {
    if (clip.type !== 'video' && clip.type !== 'image') continue;
    for (const edge of [clip.startTime, clip.startTime + clip.duration]) if (edge < p - 1e-6 && edge > at) at = edge;
  }
  return at === -Infinity ? null : { at, clip: displayedClip(clips, at - 1e-6) };
}

/** How many cuts a look around the playhead walks at most, each way. */
const AROUND_CUTS = 12;

/**
 * The video clips shown after `clip` and before it, nearest first (the next before the one
 * before), at most n, each with the time a scrub first meets its picture at: where it begins
 * showing when it comes after, its last frame when it comes before.
 */
export function clipsAround(clips: readonly EditorClip[], clip: EditorClip, n: number): { clip: EditorClip; at: number }[] {
  const walk = (
    step: (p: number) => { at: number; clip: EditorClip | null } | null,
    from: number,
    met: (cut: { at: number; clip: EditorClip }) => number,
  ) => {
    const found: { clip: EditorClip; at: number }[] = [];
    let p = from;
    for (let i = 0; i < AROUND_CUTS && found.length < n; i++) {
      const cut = step(p);
      if (!cut) break;
      p = cut.at;
      const shown = cut.clip;
      if (shown?.type === 'video' && shown.id !== clip.id && !found.some((f) => f.clip.id === shown.id))
        found.push({ clip: shown, at: met({ at: cut.at, clip: shown }) });
    }
    return found;
  };
  const after = walk(
    (p) => nextCut(clips, p),
    clip.startTime,
    (cut) => cut.at,
  );
  const before = walk(
    (p) => previousCut(clips, p),
    clip.startTime + clip.duration,
    (cut) => Math.max(cut.clip.startTime, cut.at - 1 / 30),
  ).filter((b) => !after.some((a) => a.clip.id === b.clip.id));
  const around: { clip: EditorClip; at: number }[] = [];
  for (let i = 0; around.length < n && (i < after.length || i < before.length); i++) {
    if (i < after.length) around.push(after[i]);
    if (i < before.length && around.length < n) around.push(before[i]);
  }
  return around;
}

/**
 * The element's rate while it plays a clip: the clip's own, leaned on by how far the picture
 * stands from the playhead's source time, so it closes a small gap within about half a second
 * instead of seeking, which costs a decode from the last key frame.
 */
export function keepStepRate(rate: number, behindSeconds: number): number {
  const lean = Math.min(2, Math.max(0.5, 1 + behindSeconds / (0.3 * rate)));
  return Math.min(16, Math.max(1 / 16, rate * lean));
}

/** The largest box of the film's proportions that fits the area, and its scale to the film. */
export function fitFrame(area: { width: number; height: number }, film: { width: number; height: number }) {
  const scale = Math.max(0, Math.min(area.width / film.width, area.height / film.height));
  return { width: film.width * scale, height: film.height * scale, scale };
}
