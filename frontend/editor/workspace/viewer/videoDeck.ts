// A video element of the viewer, told where to stand. A seek takes the decoder from the last
// key frame up to the asked time, so asking again before it lands only queues work: one seek
// is in flight at a time, the latest asked time wins, and a time whose frame is the one
// shown asks for nothing. Paused, a seek is the decoder's whole work at once, tens of
// milliseconds of a core, and on a core shared with other busy work it takes that time from
// the page's frames; so does opening another file. So while the playhead keeps moving (a
// scrub, a held step key) the picture waits: the asked frame is sought, or another clip's file
// opened, once the playhead has held still a moment; what is asked after a still moment (a
// click, a single step) waits only a few beats, to tell it from the press that starts a drag.
// Until another file is opened the element stays out of sight rather than show the clip
// before. After each seek the next waits twice as long as the last took, so the decoder takes
// at most a third of the time.
import { keepStepRate } from './playback';

/** The frames the viewer tells apart: a frame of a 30 fps film. */
const frameOf = (seconds: number) => Math.round(seconds * 30);
/** Further than this from the playhead's source time, playing on would not catch up: seek. */
const FAR_SECONDS = 0.5;
/** How much longer than a paused seek took the next waits after it. */
const REST_FACTOR = 2;
/** The longest a paused seek waits after the last, so a starved machine still shows the scrub. */
const REST_CAP_MS = 500;
/** New frames asked closer together than this are a moving playhead; this long still, it has stopped. */
const HOLD_MS = 200;
/** How long a frame asked after a still moment waits for the next: a drag's second step comes sooner. */
const SETTLE_MS = 50;

export class VideoDeck {
  private wanted: number | null = null;
  private seekStarted = 0;
  /** How long the last seek took to land, in seconds: a seek while playing aims that far ahead. */
  private seekSeconds = 0;
  /** Until when a paused seek waits after the last (performance.now() ms), and its timer. */
  private restUntil = 0;
  private resting: ReturnType<typeof setTimeout> | null = null;
  /** The last frame and file asked for, when, and whether they came soon after the ones before. */
  private askedFrame: number | null = null;
  private askedSrc: string | null = null;
  private askedAt = -Infinity;
  private moving = false;
  /** The file a paused element opens once the playhead holds still. */
  private pendingSrc: string | null = null;
  /** Whether a moving playhead is waited for: not while it moves by itself (played backwards). */
  private holding = true;

  constructor(private readonly element: HTMLVideoElement) {
    element.addEventListener('seeked', this.landed);
  }

  dispose() {
    this.element.removeEventListener('seeked', this.landed);
    this.stopResting();
  }

  /** Points the element at a file, keeping what it holds when it is that file already. */
  load(src: string) {
    this.reveal();
    if (this.element.getAttribute('src') !== src) this.element.src = src;
  }

  /**
   * Paused: shows file `src` at source time t; another file than the one it holds waits, like a
   * seek, for the playhead to hold still, unless `holding` is false (the playhead moves by itself).
   */
  show(src: string, t: number, holding = true) {
    const now = performance.now();
    this.holding = holding;
    this.note(src, t, now);
    if (this.element.getAttribute('src') !== src) {
      const hold = this.holdLeft(now);
      if (hold > 0) {
        this.pendingSrc = src;
        this.element.style.visibility = 'hidden';
        this.stopResting();
        this.wanted = t;
        this.resting = setTimeout(this.rested, hold);
        return;
      }
    }
    this.load(src);
    this.settle(t, now);
  }

  /** Shows source time t of the file it holds, paused: once the seek in flight has landed, the decoder has rested and the playhead holds still. */
  seek(t: number) {
    const now = performance.now();
    this.note(this.element.getAttribute('src'), t, now);
    this.settle(t, now);
  }

  pause() {
    this.wanted = null;
    this.stopResting();
    if (!this.element.paused) this.element.pause();
  }

  /**
   * Plays so the picture stands at `t`, the playhead's source time now: started when paused,
   * sought when far off (aiming where the playhead will be once the seek lands), and
   * otherwise led back by its rate.
   */
  playAt(t: number, rate: number) {
    const element = this.element;
    if (element.seeking) return;
    // Playing, a seek goes at once: the picture would trail the playhead the while.
    this.wanted = null;
    this.stopResting();
    const behind = t - element.currentTime;
    if (element.paused) {
      if (frameOf(element.currentTime) !== frameOf(t)) this.seekTo(t);
      this.setRate(rate);
      this.play();
    } else if (Math.abs(behind) > FAR_SECONDS) {
      this.seekTo(t + this.seekSeconds * rate);
    } else {
      this.setRate(Math.abs(behind) > 0.5 / 30 ? keepStepRate(rate, behind) : rate);
    }
  }

  private settle(t: number, now: number) {
    if (this.element.seeking) {
      this.wanted = t;
      return;
    }
    this.wanted = null;
    this.stopResting();
    if (frameOf(this.element.currentTime) === frameOf(t)) return;
    const wait = Math.max(this.restUntil - now, this.holdLeft(now));
    if (wait > 0) {
      this.wanted = t;
      this.resting = setTimeout(this.rested, wait);
      return;
    }
    this.seekTo(t);
  }

  private note(src: string | null, t: number, now: number) {
    const frame = frameOf(t);
    if (frame === this.askedFrame && src === this.askedSrc) return;
    this.moving = now - this.askedAt < HOLD_MS;
    this.askedFrame = frame;
    this.askedSrc = src;
    this.askedAt = now;
  }

  /** How much longer the playhead must hold still before the decoder starts on what was asked (ms). */
  private holdLeft(now: number) {
    return this.holding ? this.askedAt + (this.moving ? HOLD_MS : SETTLE_MS) - now : 0;
  }

  private reveal() {
    if (this.pendingSrc === null) return;
    this.pendingSrc = null;
    this.element.style.visibility = '';
  }

  private seekTo(t: number) {
    this.seekStarted = performance.now();
    this.element.currentTime = t;
  }

  private stopResting() {
    if (this.resting) clearTimeout(this.resting);
    this.resting = null;
  }

  private rested = () => {
    this.resting = null;
    const t = this.wanted;
    this.wanted = null;
    if (t === null) return;
    if (this.pendingSrc !== null) this.show(this.pendingSrc, t, this.holding);
    else this.settle(t, performance.now());
  };

  private play() {
    void this.element.play()?.catch(() => undefined);
  }

  private setRate(rate: number) {
    // Small changes are left out: each one sets the media pipeline's clock again.
    if (Math.abs(this.element.playbackRate - rate) < 0.01 * rate) return;
    try {
      this.element.playbackRate = rate;
    } catch {
      // A rate the element refuses leaves it playing at its own.
    }
  }

  private landed = () => {
    const now = performance.now();
    this.seekSeconds = Math.min(2, (now - this.seekStarted) / 1000);
    this.restUntil = now + Math.min(REST_CAP_MS, REST_FACTOR * (now - this.seekStarted));
    const t = this.wanted;
    this.wanted = null;
    if (t !== null) this.seek(t);
  };
}
