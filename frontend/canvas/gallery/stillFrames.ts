// Still frames of the gallery's video tiles. A video element per tile costs a decoder and
// its buffers, and a grid of them made every scroll and page flip slow; so one hidden
// element takes each video's frame at 0.5 s in turn, and the tiles show that frame as a
// small picture until the pointer rests on them.

/** The frame a video tile shows, as the tile's media fragment asks for it. */
export const STILL_AT_SECONDS = 0.5;
/** Longest side of a kept frame: a tile is about 160-300 px wide. */
const STILL_SIDE_PX = 320;
/** A video that neither answers nor fails by then is passed over, so the others still get theirs. */
const GIVE_UP_MS = 10_000;

type Listener = (still: string) => void;

const stills = new Map<string, string>();
const wanted = new Map<string, Set<Listener>>();
let busy = false;

/** The frame of the video at `url` once taken, else undefined. */
export const stillFrameOf = (url: string): string | undefined => stills.get(url);

/** Asks for the frame of the video at `url`; `onStill` gets it. The returned call withdraws the wish. */
export function wantStillFrame(url: string, onStill: Listener): () => void {
  const known = stills.get(url);
  if (known) {
    onStill(known);
    return () => undefined;
  }
  let listeners = wanted.get(url);
  if (!listeners) wanted.set(url, (listeners = new Set()));
  listeners.add(onStill);
  takeNext();
  return () => {
    listeners.delete(onStill);
    if (listeners.size === 0 && wanted.get(url) === listeners) wanted.delete(url);
  };
}

function takeNext(): void {
  if (busy) return;
  // The oldest wish first: the tiles that came on screen first.
  const next = wanted.keys().next();
  if (next.done) return;
  const url = next.value;
  busy = true;
  void takeFrame(url).then((still) => {
    busy = false;
    const listeners = wanted.get(url);
    wanted.delete(url);
    if (still) {
      stills.set(url, still);
      listeners?.forEach((listener) => listener(still));
    }
    takeNext();
  });
}

let player: HTMLVideoElement | null = null;

/** The frame as a JPEG address, or null when the video cannot be read. */
function takeFrame(url: string): Promise<string | null> {
  player ??= Object.assign(document.createElement('video'), { muted: true, preload: 'auto', playsInline: true });
  const video = player;
  return new Promise((done) => {
    const finish = (still: string | null) => {
      clearTimeout(timer);
      video.onseeked = video.onerror = video.onloadedmetadata = null;
      done(still);
    };
    const timer = setTimeout(() => finish(null), GIVE_UP_MS);
    video.onerror = () => finish(null);
    video.onloadedmetadata = () => {
      video.currentTime = Math.min(STILL_AT_SECONDS, Number.isFinite(video.duration) ? video.duration / 2 : STILL_AT_SECONDS);
    };
    video.onseeked = () => {
      const scale = Math.min(1, STILL_SIDE_PX / Math.max(video.videoWidth, video.videoHeight, 1));
      const canvas = document.createElement('canvas');
      canvas.width = Math.max(1, Math.round(video.videoWidth * scale));
      canvas.height = Math.max(1, Math.round(video.videoHeight * scale));
      const context = canvas.getContext('2d');
      if (!context) return finish(null);
      context.drawImage(video, 0, 0, canvas.width, canvas.height);
      canvas.toBlob((blob) => finish(blob ? URL.createObjectURL(blob) : null), 'image/jpeg', 0.8);
    };
    video.src = url;
  });
}
