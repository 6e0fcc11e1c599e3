// Whether the page draws its frames on the beat while the playhead is moved by hand: a seek that
// made the page late means the machine has no core to spare for the next one soon.

/** The least beat assumed: a 60 Hz display's. */
const BEAT_MS = 1000 / 60;
/** A gap between frames longer than this many beats missed one. */
const LATE_BEATS = 1.5;

export class FrameWatch {
  private handle: number | null = null;
  private last = 0;
  /** The shortest gap seen between two frames: the display's beat, at most a 60 Hz one's. */
  private beat = Infinity;
  /** Since when frames are watched, and when the last came late (performance.now() ms). */
  private since = Infinity;
  private lateAt = -Infinity;

  /** Starts watching, unless it watches already. */
  start() {
    if (this.handle !== null || typeof requestAnimationFrame === 'undefined') return;
    this.last = performance.now();
    this.since = this.last;
    this.lateAt = -Infinity;
    this.handle = requestAnimationFrame(this.tick);
  }

  /** Whether frames have been watched since `t` or before. */
  watchedSince(t: number) {
    return this.handle !== null && this.since <= t;
  }

  /** Whether a frame came late at `t` or after. */
  lateSince(t: number) {
    return this.lateAt >= t;
  }

  stop() {
    if (this.handle !== null) cancelAnimationFrame(this.handle);
    this.handle = null;
    this.since = Infinity;
  }

  private tick = (now: number) => {
    const gap = now - this.last;
    this.last = now;
    if (gap > 0) this.beat = Math.min(this.beat, gap);
    if (gap > LATE_BEATS * Math.max(this.beat, BEAT_MS)) this.lateAt = now;
    this.handle = requestAnimationFrame(this.tick);
  };
}
