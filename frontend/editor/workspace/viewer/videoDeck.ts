// A video element of the viewer, told where to stand. A seek takes the decoder from the last
// key frame up to the asked time, so asking again before it lands only queues work: one seek
// is in flight at a time, the latest asked time wins, and a time whose frame is the one
// shown asks for nothing.
import { keepStepRate } from './playback';

/** The frames the viewer tells apart: a frame of a 30 fps film. */
const frameOf = (seconds: number) => Math.round(seconds * 30);
/** Further than this from the playhead's source time, playing on would not catch up: seek. */
const FAR_SECONDS = 0.5;

export class VideoDeck {
  private wanted: number | null = null;
  private seekStarted = 0;
  /** How long the last seek took to land, in seconds: a seek while playing aims that far ahead. */
  private seekSeconds = 0;

  constructor(private readonly element: HTMLVideoElement) {
    element.addEventListener('seeked', this.landed);
  }

  dispose() {
    this.element.removeEventListener('seeked', this.landed);
  }

  /** Points the element at a file, keeping what it holds when it is that file already. */
  load(src: string) {
    if (this.element.getAttribute('src') !== src) this.element.src = src;
  }

  /** Shows source time t: at once, or once the seek in flight has landed. */
  seek(t: number) {
    if (this.element.seeking) {
      this.wanted = t;
      return;
    }
    this.wanted = null;
    if (frameOf(this.element.currentTime) === frameOf(t)) return;
    this.seekStarted = performance.now();
    this.element.currentTime = t;
  }

  pause() {
    this.wanted = null;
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
    const behind = t - element.currentTime;
    if (element.paused) {
      this.seek(t);
      this.setRate(rate);
      this.play();
    } else if (Math.abs(behind) > FAR_SECONDS) {
      this.seek(t + this.seekSeconds * rate);
    } else {
      this.setRate(Math.abs(behind) > 0.5 / 30 ? keepStepRate(rate, behind) : rate);
    }
  }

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
    this.seekSeconds = Math.min(2, (performance.now() - this.seekStarted) / 1000);
    const t = this.wanted;
    this.wanted = null;
    if (t !== null) this.seek(t);
  };
}
