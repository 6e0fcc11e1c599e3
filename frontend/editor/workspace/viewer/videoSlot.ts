// One video element of the viewer's deck: the file it holds, the seek or opening under way on
// it, and which clip's picture it stands on once that has landed.

/** The frames the viewer tells apart: a frame of a 30 fps film. */
export const frameOf = (seconds: number) => Math.round(seconds * 30);

export class VideoSlot {
  /** The clip whose picture the element stands on, once its last seek or opening has landed. */
  key: string | null = null;
  /** When it was last asked to stand somewhere (performance.now() ms): the slot used longest ago is the one given a new file. */
  usedAt = -Infinity;
  /** When the seek or opening under way started (performance.now() ms). */
  started = 0;
  /** The event that ends the opening of a file under way: its seek to the asked time, or its first frame. */
  private opening: 'seeked' | 'loadeddata' | null = null;
  /** The clip the seek or opening under way is for. */
  private pending: string | null = null;
  /**
   * Whether a seek is under way, until its event. The element's own flag drops as the seek
   * completes, a task before that event: a seek asked in between would start a second decode
   * before the first has been told.
   */
  private seeking = false;

  constructor(
    readonly element: HTMLVideoElement,
    private readonly onLanded: (slot: VideoSlot) => void,
  ) {
    element.addEventListener('seeked', this.seeked);
    element.addEventListener('loadeddata', this.loadedData);
    element.addEventListener('error', this.failed);
  }

  dispose() {
    this.element.removeEventListener('seeked', this.seeked);
    this.element.removeEventListener('loadeddata', this.loadedData);
    this.element.removeEventListener('error', this.failed);
  }

  get src() {
    return this.element.getAttribute('src');
  }

  /** Whether a seek or an opening is under way. */
  get busy() {
    return this.opening !== null || this.seeking || this.element.seeking;
  }

  /** Whether it stands for clip `key`, or is on its way there. */
  standsFor(key: string) {
    return this.pending === key || (this.pending === null && this.key === key);
  }

  /** Whether it shows clip `key`'s picture now: the file is open and its last seek was for that clip. */
  shows(src: string, key: string) {
    return this.src === src && this.opening === null && this.key === key;
  }

  /** Stands at source time t of file src for clip `key`: opens the file if it holds another, else seeks. */
  stand(src: string, t: number, key: string, now: number) {
    this.usedAt = now;
    if (this.src !== src) {
      this.started = now;
      this.key = null;
      this.pending = key;
      this.element.src = src;
      // Asked before the file is open, the time is where it starts once it is: one seek, then its event.
      this.opening = frameOf(t) === 0 ? 'loadeddata' : 'seeked';
      this.seeking = false;
      if (this.opening === 'seeked') this.element.currentTime = t;
      return true;
    }
    if (frameOf(this.element.currentTime) === frameOf(t)) {
      // Its frame is the one asked for: it stands for this clip as it is.
      if (this.busy) this.pending = key;
      else this.key = key;
      return false;
    }
    this.seek(t, key, now);
    return true;
  }

  /** Points the element at a file to play it, keeping what it holds when it is that file already. */
  load(src: string, key: string, now: number) {
    this.usedAt = now;
    this.opening = null;
    this.key = key;
    if (this.src !== src) {
      this.seeking = false;
      this.element.src = src;
    }
  }

  seek(t: number, key: string, now: number) {
    this.started = now;
    this.pending = key;
    this.seeking = true;
    this.element.currentTime = t;
  }

  /** Lets go of its file, so its decoder and buffers are freed. */
  empty() {
    this.key = null;
    this.opening = null;
    this.pending = null;
    this.seeking = false;
    if (this.src === null) return;
    this.element.removeAttribute('src');
    this.element.load?.();
  }

  /** In sight or not, and the name the page knows it by; each written only when it changes. */
  mark(visible: boolean, testId: string) {
    const value = visible ? '' : 'hidden';
    if (this.element.style.visibility !== value) this.element.style.visibility = value;
    if (this.element.dataset.testid !== testId) this.element.dataset.testid = testId;
  }

  private landed() {
    this.opening = null;
    this.seeking = false;
    if (this.pending !== null) this.key = this.pending;
    this.pending = null;
    this.onLanded(this);
  }

  private seeked = () => {
    if (this.opening !== 'loadeddata') this.landed();
  };

  private loadedData = () => {
    if (this.opening === 'loadeddata') this.landed();
  };

  // A file that will not open ends its opening too: the next place asked for is still shown.
  private failed = () => {
    if (this.opening !== null || this.seeking) this.landed();
  };
}
