// The viewer's video elements, told where to stand. Each holds a file of its own, so crossing a
// cut to a file one of them already holds is a seek, not an opening; a new file goes to the one
// used longest ago that holds none of the clips around the playhead. A seek takes the decoder
// from the last key frame up to the asked time, and opening a file loads and decodes its start:
// tens of milliseconds of a core each, and asking again before one lands only queues work. So,
// paused, one seek or file opening is under way at a time across the elements and the latest
// asked position wins; the next waits, after the last has landed, twice as long as that one took,
// so the decoder takes at most a third of a core shared with other busy work, and while the
// playhead is moved by hand at least a floor more, so the picture follows a scrub several times a
// second. Where a seek made the page miss a beat, the core has none to spare: each seek costs the
// page frames however it is spaced, so the picture then waits for the pointer to hold still, until
// a seek lands with the page on the beat again. A time whose frame is the one shown asks for
// nothing. Once the playhead has stood still a moment, the files of the clips
// around it are opened in the other elements at the frame a scrub reaches them by. Only the
// element standing on the asked clip's picture is in sight: while it seeks within that clip it
// shows its last frame, but another clip's picture, of another file or the same, is never shown
// for it.
import { keepStepRate } from './playback';
import { FrameWatch } from './frameWatch';
import { frameOf, VideoSlot } from './videoSlot';

/** How many elements, and so open files, the viewer keeps: the clip on show and the ones around it. */
export const DECK_SIZE = 4;
/** Further than this from the playhead's source time, playing on would not catch up: seek. */
const FAR_SECONDS = 0.5;
/** How much longer than a paused seek took the next waits after it. */
const REST_FACTOR = 2;
/** The longest that rest, so a starved machine still shows the scrub. */
const REST_CAP_MS = 500;
/** The least a seek or opening asked by hand waits after the last has landed. */
const BY_HAND_FLOOR_MS = 100;
/**
 * After a seek by hand that made the page miss a beat, how long the playhead holds still before
 * the next: longer than a starved page's own steps come apart.
 */
const STARVED_HOLD_MS = 200;
/** How long after a seek has landed the page's frames are judged: its picture is drawn by then. */
const JUDGED_AFTER_MS = 50;
/**
 * How long the playhead has been moved by hand before a seek whose lateness counts: the first of
 * a click or drag (and a project's opening) shares its frames with the page's own drawing for it.
 */
const DRAGGED_FOR_MS = 100;
/** How long the playhead stands still before the clips around it are readied: not during a drag, whose page needs the core. */
const READY_AFTER_MS = 400;

/** A place to stand: a clip, its file and a source time in it. */
export type Spot = { key: string; src: string; t: number };

export class VideoDeck {
  private readonly slots: VideoSlot[];
  /** The element of the clip on show (or last shown): in sight once it stands on that clip. */
  private front: VideoSlot;
  /** The clip on show while paused. */
  private asked: Spot | null = null;
  /** The latest place asked for and not yet started on. */
  private wanted: Spot | null = null;
  /** Whether the front element is playing. */
  private playing = false;
  /** The clips around the playhead, nearest first, to open while nothing is asked. */
  private around: Spot[] = [];
  /** The element opening or seeking one of those, whose landing times nothing. */
  private readying: VideoSlot | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private readyTimer: ReturnType<typeof setTimeout> | null = null;
  /** Ends the watch of the page's frames once the playhead has stood still in a gap. */
  private stillTimer: ReturnType<typeof setTimeout> | undefined;
  /** When a place was last asked for (performance.now() ms). */
  private askedAt = -Infinity;
  /** When the last seek or opening asked for landed (performance.now() ms). */
  private landedAt = -Infinity;
  /** How long it took to land (ms); a seek while playing aims that far ahead. */
  private tookMs = 0;
  /** Whether the playhead is moved by hand (a scrub, a step), not by itself (played backwards). */
  private byHand = true;
  /** The page's frames while seeks asked by hand are under way. */
  private readonly frames = new FrameWatch();
  /** Whether the last seek judged made the page miss a beat: by hand, the next waits for the playhead to hold still. */
  private starved = false;
  /** Whether the last seek asked by hand has landed and the page's frames since it began are still to be judged. */
  private judging = false;
  /** When that seek began, and whether the playhead had been moved by hand a while before. */
  private judgedFrom = 0;
  private duringDrag = false;

  constructor(elements: HTMLVideoElement[]) {
    this.slots = elements.map((element) => new VideoSlot(element, this.landed));
    this.front = this.slots[0];
    this.veil();
  }

  dispose() {
    this.stopTimer();
    this.frames.stop();
    for (const slot of this.slots) {
      slot.dispose();
      slot.empty();
    }
  }

  /**
   * Paused: shows clip `key` at source time t of file `src`, as soon as the seek or opening under
   * way and the rest after it allow. `byHand` is false while the playhead moves by itself (played
   * backwards).
   */
  show(spot: Spot, byHand = true) {
    this.stopPlaying();
    this.byHand = byHand;
    this.asked = spot;
    this.wanted = spot;
    this.askedAt = performance.now();
    clearTimeout(this.stillTimer);
    // Moved by hand, the page's frames are watched from the first step, so a seek's lateness is told from the page's own.
    if (byHand) this.frames.start();
    this.promote();
    if (!this.underWay() && !this.timer) this.next();
    this.veil();
  }

  /** Paused, an element already showing the clip asked for (readied around the playhead) steps to the front at once. */
  private promote() {
    const asked = this.asked;
    if (this.playing || asked === null || this.front.shows(asked.src, asked.key)) return;
    this.front = this.slots.find((s) => s.shows(asked.src, asked.key)) ?? this.front;
  }

  /** No video under the playhead: every element out of sight, and none playing. */
  none() {
    this.stopPlaying();
    this.asked = null;
    this.wanted = null;
    this.stopTimer();
    this.veil();
    // A drag crosses the gaps between clips: the page's frames are watched on until it has stood still.
    this.askedAt = performance.now();
    this.stillTimer = setTimeout(() => this.frames.stop(), READY_AFTER_MS);
  }

  /** The clips around the playhead, nearest first: their files are opened while nothing is asked. */
  prepare(spots: Spot[]) {
    this.around = spots;
    if (!this.underWay() && !this.timer && !this.wanted) this.readySoon();
  }

  /** Readies the clips around once the playhead has stood still a while and nothing is under way. */
  private readySoon() {
    if (this.readyTimer) clearTimeout(this.readyTimer);
    this.readyTimer = null;
    if (this.playing) return;
    const wait = this.askedAt + READY_AFTER_MS - performance.now();
    if (wait > 0) {
      this.readyTimer = setTimeout(() => {
        this.readyTimer = null;
        if (!this.underWay() && !this.timer && !this.wanted) this.readySoon();
      }, wait);
      return;
    }
    // Still a while: the page's frames are no longer watched. A starved page's steps come far
    // apart, so a drag is not over when a seek lands before the next.
    this.frames.stop();
    this.ready();
  }

  /**
   * Plays clip `key` so the picture stands at `t`, the playhead's source time now: started when
   * paused, sought when far off (aiming where the playhead will be once the seek lands), and
   * otherwise led back by its rate. The element standing for that clip (cued) steps to the front.
   */
  playAt(spot: Spot, rate: number) {
    const now = performance.now();
    const slot = this.slotFor(spot);
    if (slot !== this.front) {
      this.front.element.pause();
      this.front = slot;
    }
    this.playing = true;
    this.frames.stop();
    this.asked = null;
    this.around = [];
    const element = slot.element;
    // Playing, a seek goes at once: the picture would trail the playhead the while.
    if (this.wanted?.key === spot.key) this.wanted = null;
    slot.load(spot.src, spot.key, now);
    this.veil();
    if (slot.busy) return;
    const behind = spot.t - element.currentTime;
    if (element.paused) {
      if (frameOf(element.currentTime) !== frameOf(spot.t)) slot.seek(spot.t, spot.key, now);
      this.setRate(element, rate);
      void element.play()?.catch(() => undefined);
    } else if (Math.abs(behind) > FAR_SECONDS) {
      slot.seek(spot.t + (this.tookMs / 1000) * rate, spot.key, now);
    } else {
      this.setRate(element, Math.abs(behind) > 0.5 / 30 ? keepStepRate(rate, behind) : rate);
    }
  }

  /** While playing: an element behind the one in front stands at `spot` (the next clip's first frame), at once. */
  cue(spot: Spot) {
    if (!this.playing) return;
    this.byHand = false;
    if (this.slots.some((s) => s !== this.front && s.src === spot.src && s.standsFor(spot.key))) return;
    this.wanted = spot;
    if (!this.underWay() && !this.timer) this.next();
  }

  private stopPlaying() {
    if (!this.playing) return;
    this.playing = false;
    for (const slot of this.slots) if (!slot.element.paused) slot.element.pause();
  }

  /** Whether a seek or opening is under way; while playing, the one in front seeks on its own and a cue does not wait for it. */
  private underWay() {
    return this.slots.some((slot) => slot.busy && !(this.playing && slot === this.front));
  }

  /** Starts on the latest place asked for once the last has landed and rested; with none, readies the clips around. */
  private next = () => {
    this.timer = null;
    const spot = this.wanted;
    if (this.underWay()) return;
    this.judge();
    if (spot === null) {
      // Nothing asked since: the last seek is judged all the same, then the clips around are readied.
      if (this.judging) {
        this.timer = setTimeout(this.next, this.landedAt + JUDGED_AFTER_MS - performance.now());
        return;
      }
      this.readySoon();
      return;
    }
    const rest = Math.min(REST_CAP_MS, REST_FACTOR * this.tookMs);
    const landed = this.landedAt + (this.byHand ? Math.max(rest, BY_HAND_FLOOR_MS) : rest);
    const held = this.byHand && this.starved && !this.playing ? this.askedAt + STARVED_HOLD_MS : -Infinity;
    const wait = Math.max(landed, held) - performance.now();
    if (wait > 0) {
      this.timer = setTimeout(this.next, wait);
      return;
    }
    this.wanted = null;
    // Playing, the place asked is a cue: it goes to an element behind the one in front.
    const slot = this.slotFor(spot, this.playing ? this.front : undefined);
    if (!this.playing) this.front = slot;
    const started = slot.stand(spot.src, spot.t, spot.key, performance.now());
    this.veil();
    if (started && this.byHand && !this.playing) {
      this.judgedFrom = performance.now();
      this.duringDrag = this.frames.watchedSince(this.judgedFrom - DRAGGED_FOR_MS);
    }
    if (!started) this.readySoon();
  };

  /**
   * A while after a seek asked by hand has landed: whether the page missed a beat since it began.
   * Only a seek well into a drag tells that the machine is starved; any other only that it is not.
   */
  private judge() {
    if (!this.judging || performance.now() - this.landedAt < JUDGED_AFTER_MS) return;
    this.judging = false;
    this.starved = this.frames.lateSince(this.judgedFrom) && (this.starved || this.duringDrag);
  }

  /** Opens the next file around the playhead that no element holds, or stands one on its clip, in an element not in front. */
  private ready() {
    if (this.playing) return;
    const taken = new Set<string>([this.front.src ?? '']);
    for (const spot of this.around) {
      if (taken.has(spot.src)) continue;
      taken.add(spot.src);
      const holding = this.slots.find((s) => s !== this.front && s.src === spot.src);
      if (holding?.standsFor(spot.key)) continue;
      const slot = holding ?? this.spare(this.front, taken);
      if (!slot) return;
      this.readying = slot;
      if (slot.stand(spot.src, spot.t, spot.key, slot.usedAt)) return;
      this.readying = null;
    }
  }

  /**
   * The element for a clip: the one standing for it, else one holding its file (the front first),
   * else a spare one, which will open it. `except` is kept for what it shows (the one playing).
   */
  private slotFor(spot: Spot, except?: VideoSlot | null) {
    const open = this.slots.filter((s) => s !== except);
    const holding = open.filter((s) => s.src === spot.src).sort((a, b) => Number(b === this.front) - Number(a === this.front));
    return holding.find((s) => s.standsFor(spot.key)) ?? holding[0] ?? this.spare(except ?? null) ?? open[0];
  }

  /**
   * The element to give a new file: empty, else holding none of the clips around, used the
   * longest ago; never `keep`, nor one holding a file of `kept`.
   */
  private spare(keep: VideoSlot | null, kept = new Set<string>()) {
    const around = new Set(this.around.map((s) => s.src));
    const rank = (s: VideoSlot) => (s.src === null ? 0 : around.has(s.src) ? 2 : 1);
    return this.slots.filter((s) => s !== keep && !kept.has(s.src ?? '')).sort((a, b) => rank(a) - rank(b) || a.usedAt - b.usedAt)[0];
  }

  private stopTimer() {
    clearTimeout(this.stillTimer);
    if (this.timer) clearTimeout(this.timer);
    if (this.readyTimer) clearTimeout(this.readyTimer);
    this.timer = null;
    this.readyTimer = null;
  }

  private landed = (slot: VideoSlot) => {
    if (slot === this.readying) {
      this.readying = null;
    } else {
      const now = performance.now();
      this.tookMs = Math.min(2000, now - slot.started);
      // The one playing seeks on its own: a cue behind it waits for none of its seeks.
      if (!(this.playing && slot === this.front)) this.landedAt = now;
      // The page's frames are judged a little after the landing too: the decoder's work makes the next frames late.
      this.judging = this.byHand && !this.playing;
    }
    this.promote();
    if (!this.timer) this.next();
    this.veil();
  };

  /**
   * In sight: the element playing, or, paused, the one standing on the clip asked for; the others
   * are out of sight, and the one in front is the one the page names the viewer's video.
   */
  private veil() {
    const asked = this.asked;
    for (const slot of this.slots) {
      const inFront = slot === this.front;
      slot.mark(
        this.playing ? inFront : inFront && asked !== null && slot.shows(asked.src, asked.key),
        inFront ? 'viewer-video' : 'viewer-video-next',
      );
    }
  }

  private setRate(element: HTMLVideoElement, rate: number) {
    // Small changes are left out: each one sets the media pipeline's clock again.
    if (Math.abs(element.playbackRate - rate) < 0.01 * rate) return;
    try {
      element.playbackRate = rate;
    } catch {
      // A rate the element refuses leaves it playing at its own.
    }
  }
}
