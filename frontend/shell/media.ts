// Media helpers shared by every subsystem: telling media apart by name, data URLs,
// reading files and pictures, capturing frames, local previews and gallery paths.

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

/** Server path of a gallery output, as the jobs that take a stored file expect it. */
export function generationsPath(filename: string): string {
  return `generations/${filename}`;
}

/** The base64 part of a data URL (after the first comma), else the text itself. */
export function base64Part(text: string): string {
  const i = text.indexOf(',');
  return text.startsWith('data:') && i >= 0 ? text.slice(i + 1) : text;
}

/** A data URL around base64 bytes the server sent. */
export function base64DataUrl(mime: string, base64: string): string {
  return `data:${mime};base64,${base64}`;
}

export function readAsDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('Could not read the file'));
    reader.readAsDataURL(blob);
  });
}

/** Loads a picture that a canvas may read back (served with CORS). */
export function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.crossOrigin = 'anonymous';
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('Could not load the picture'));
    img.src = src;
  });
}

// Local previews of uploaded files. They stay valid for the page's lifetime, as a
// preview may outlive the panel that made it (a frame kept in the face-swap store).
export function localPreview(file: Blob): string {
  return typeof URL.createObjectURL === 'function' ? URL.createObjectURL(file) : '';
}

/** Runs a picked file through `take` and empties the chooser so the same file can be chosen again. */
export function takeChosenFile(input: HTMLInputElement, take: (file: File) => void): void {
  const file = input.files?.[0];
  input.value = '';
  if (file) take(file);
}

export type CaptureResult =
  { ok: true; dataUrl: string } | { ok: false; reason: 'not-ready' } | { ok: false; reason: 'error'; error: unknown };

/** Anything with natural pixel size that a canvas can draw (a video or an image). */
export interface Drawable {
  width: number;
  height: number;
  source: CanvasImageSource;
}

export function videoDrawable(video: HTMLVideoElement): Drawable {
  return { width: video.videoWidth, height: video.videoHeight, source: video };
}

export function imageDrawable(img: HTMLImageElement): Drawable {
  return { width: img.naturalWidth, height: img.naturalHeight, source: img };
}

/**
 * Draws a frame at its natural size and encodes it as PNG. A frame that has no
 * size yet is "not-ready"; a frame that cannot be read back (a cross-origin
 * video taints the canvas) comes back as an error value instead of throwing.
 */
export function captureFrame(d: Drawable, doc: Document = document): CaptureResult {
  if (!d.width || !d.height) return { ok: false, reason: 'not-ready' };
  try {
    const canvas = doc.createElement('canvas');
    canvas.width = d.width;
    canvas.height = d.height;
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('Canvas 2D is not available');
    ctx.drawImage(d.source, 0, 0, d.width, d.height);
    return { ok: true, dataUrl: canvas.toDataURL('image/png') };
  } catch (error) {
    return { ok: false, reason: 'error', error };
  }
}

/** Hands a file the page made to the browser as a download. */
export function downloadBlob(fileName: string, blob: Blob): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.click();
  // After the click has started the download; revoking at once can cancel it in some engines.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
