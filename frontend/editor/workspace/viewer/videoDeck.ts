// A video element of the viewer, told where to stand. A seek takes the decoder from the last
// key frame up to the asked time, and opening another file loads and decodes its start: tens of
// milliseconds of a core each, and asking again before one lands only queues work. So, paused,
// one seek or file opening is under way at a time and the latest asked position wins; the next
// waits, after the last has landed, twice as long as that one took, so the decoder takes at most
// a third of a core shared with other busy work, and while the playhead is moved by hand at
// least a floor more, so a scrub on a starved core still leaves the page its frames while the
// picture follows it several times a second. A time whose frame is the one shown asks for
// nothing. Asked for another file, the element is out of sight until it has opened: the clip
// before is never shown for it.
import { keepStepRate } from './playback';

/** The frames the viewer tells apart: a frame of a 30 fps film. */
const frameOf = (seconds: number) => Math.round(seconds * 30);
/** Further than this from the playhead's source time, playing on would not catch up: seek. */
const FAR_SECONDS = 0.5;
/** How much longer than a paused seek took the next waits after it. */
const REST_FACTOR = 2;
/** The longest that rest, so a starved machine still shows the scrub. */
const REST_CAP_MS = 500;
/** The least a seek or opening asked by hand waits after the last has landed. */
const BY_HAND_FLOOR_MS = 100;

/** A place to stand: a file and a source time in it. */
type Spot = { src: string; t: number };

export class VideoDeck {
  /** The latest place asked for and not yet started on. */
  private wanted: Spot | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  /** When the seek or opening under way started, and when the last landed (performance.now() ms). */
  private started = 0;
  private landedAt = -Infinity;
  /** How long the last seek or opening took to land (ms); a seek while playing aims that far ahead. */
  private tookMs = 0;
  /** The event that ends the opening of a file under way: its seek to the asked time, or its first frame. */
  private opening: 'seeked' | 'loadeddata' | null = null;
  /** Whether the playhead is moved by hand (a scrub, a step), not by itself (played backwards). */
  private byHand = true;

  constructor(private readonly element: HTMLVideoElement) {
    element.addEventListener('seeked', this.seeked);
    element.addEventListener('loadeddata', this.loadedData);
    element.addEventListener('error', this.failed);
  }

  dispose() {
    this.element.removeEventListener('seeked', this.seeked);
    this.element.removeEventListener('loadeddata', this.loadedData);
    this.element.removeEventListener('error', this.failed);
    this.stopTimer();
  }

  /** Points the element at a file to play it, keeping what it holds when it is that file already. */
  load(src: string) {
    this.opening = null;
    this.element.style.visibility = '';
    if (this.element.getAttribute('src') !== src) this.element.src = src;
  }

  /**
   * Paused: shows file `src` at source time t, as soon as the seek or opening under way and the
   * rest after it allow. `byHand` is false while the playhead moves by itself (played backwards).
   */
  show(src: string, t: number, byHand = true) {
    this.byHand = byHand;
    this.wanted = { src, t };
    if (!this.underWay() && !this.timer) this.next();
    this.veil();
  }

  pause() {
    this.wanted = null;
    this.stopTimer();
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
    this.stopTimer();
    const behind = t - element.currentTime;
    if (element.paused) {
      if (frameOf(element.currentTime) !== frameOf(t)) this.seekTo(t);
      this.setRate(rate);
      this.play();
    } else if (Math.abs(behind) > FAR_SECONDS) {
      this.seekTo(t + (this.tookMs / 1000) * rate);
    } else {
      this.setRate(Math.abs(behind) > 0.5 / 30 ? keepStepRate(rate, behind) : rate);
    }
  }

  private underWay() {
    return this.opening !== null || this.element.seeking;
  }

  /** Starts on the latest place asked for once the last has landed and rested. */
  private next = () => {
    this.timer = null;
    const spot = this.wanted;
    if (spot === null || this.underWay()) return;
    const rest = Math.min(REST_CAP_MS, REST_FACTOR * this.tookMs);
    const wait = this.landedAt + (this.byHand ? Math.max(rest, BY_HAND_FLOOR_MS) : rest) - performance.now();
    if (wait > 0) {
      this.timer = setTimeout(this.next, wait);
      return;
    }
    this.wanted = null;
    this.start(spot);
  };

  private start({ src, t }: Spot) {
    const element = this.element;
    if (element.getAttribute('src') !== src) {
      this.started = performance.now();
      element.src = src;
      // Asked before the file is open, the time is where it starts once it is: one seek, then its event.
      this.opening = frameOf(t) === 0 ? 'loadeddata' : 'seeked';
      if (this.opening === 'seeked') element.currentTime = t;
      return;
    }
    if (frameOf(element.currentTime) !== frameOf(t)) this.seekTo(t);
  }

  private seekTo(t: number) {
    this.started = performance.now();
    this.element.currentTime = t;
  }

  private stopTimer() {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  private landed() {
    const now = performance.now();
    this.tookMs = Math.min(2000, now - this.started);
    this.landedAt = now;
    this.opening = null;
    this.next();
    this.veil();
  }

  /** Out of sight while the place asked for is in a file not open yet, rather than show the clip before. */
  private veil() {
    const held = this.element.getAttribute('src');
    const asked = this.wanted?.src ?? held;
    this.element.style.visibility = this.opening !== null || asked !== held ? 'hidden' : '';
  }

  private seeked = () => {
    if (this.opening !== 'loadeddata') this.landed();
  };

  private loadedData = () => {
    if (this.opening === 'loadeddata') this.landed();
  };

  // A file that will not open ends its opening too: the next place asked for is still shown.
  private failed = () => {
    if (this.opening !== null) this.landed();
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
}
