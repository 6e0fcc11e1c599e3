// Whether the page drew its frames on the beat while the viewer's decoder worked: a seek that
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
  private late = false;

  /** Starts watching afresh: lateness counts from now. */
  start() {
    this.late = false;
    if (this.handle !== null || typeof requestAnimationFrame === 'undefined') return;
    this.last = performance.now();
    this.handle = requestAnimationFrame(this.tick);
  }

  /** Whether a frame came late since the last start. */
  get missed() {
    return this.late;
  }

  stop() {
    if (this.handle !== null) cancelAnimationFrame(this.handle);
    this.handle = null;
  }

  private tick = (now: number) => {
    const gap = now - this.last;
    this.last = now;
    if (gap > 0) this.beat = Math.min(this.beat, gap);
    if (gap > LATE_BEATS * Math.max(this.beat, BEAT_MS)) this.late = true;
    this.handle = requestAnimationFrame(this.tick);
  };
}
