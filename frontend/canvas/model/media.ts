// How the canvas tells media apart by address and file name.

export type MediaKind = 'picture' | 'video' | 'audio';

const audioEndings = ['.wav', '.mp3', '.flac'];

/**
 * Kind of an output from its file name; anything not audio or ".mp4" is a picture.
 * Endings count in any letter case: "CLIP.MP4" is a video, not a broken picture.
 */
export function mediaKindOfName(name: string): MediaKind {
  const lower = name.toLowerCase();
  if (audioEndings.some((e) => lower.endsWith(e))) return 'audio';
  if (lower.endsWith('.mp4')) return 'video';
  return 'picture';
}

/** The last path segment of an address ("" for a missing address or a trailing slash). */
export function lastSegment(url: string | null | undefined): string {
  if (!url) return '';
  const path = url.split(/[?#]/, 1)[0];
  return path.slice(path.lastIndexOf('/') + 1);
}

/** The comparison plays videos when either side is one. */
export const isVideoPair = (sourceUrl: string, resultUrl: string) =>
  sourceUrl.toLowerCase().includes('.mp4') || resultUrl.toLowerCase().includes('.mp4');
