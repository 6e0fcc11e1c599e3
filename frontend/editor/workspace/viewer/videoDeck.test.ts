import { describe, expect, it, vi } from 'vitest';
import { VideoDeck } from './videoDeck';

type Entry = { kind: 'ask' | 'open' | 'seek'; at: number; src: string | null; t: number };

/**
 * A media element whose seeks and openings land when the test says so, or, given `decodeMs`,
 * that long after they start, as a decoder's do. It notes when each starts and what is on show.
 */
class FakeVideo extends EventTarget {
  seeks: number[] = [];
  /** The test's asks and, as each starts, every seek and opening, in order. */
  log: Entry[] = [];
  seeking = false;
  paused = true;
  playbackRate = 1;
  loads: string[] = [];
  style = { visibility: '' };
  private time = 0;
  private file: string | null = null;
  /** Whether the file has had its first seek, the one that opens it at the asked time. */
  private opened = false;
  constructor(private readonly decodeMs: number | null = null) {
    super();
  }
  get currentTime() {
    return this.time;
  }
  set currentTime(t: number) {
    this.time = t;
    this.seeks.push(t);
    this.seeking = true;
    this.log.push({ kind: this.opened ? 'seek' : 'open', at: performance.now(), src: this.file, t });
    this.opened = true;
    if (this.decodeMs !== null) setTimeout(() => this.land(), this.decodeMs);
  }
  /** Plays on for `seconds` of media time. */
  advance(seconds: number) {
    this.time += seconds;
  }
  land() {
    this.seeking = false;
    this.dispatchEvent(new Event('seeked'));
  }
  set src(file: string) {
    this.file = file;
    this.loads.push(file);
    this.time = 0;
    this.opened = false;
    if (this.decodeMs !== null) setTimeout(() => this.dispatchEvent(new Event('loadeddata')), this.decodeMs);
  }
  getAttribute(name: string) {
    return name === 'src' ? this.file : null;
  }
  get hidden() {
    return this.style.visibility === 'hidden';
  }
  play() {
    this.paused = false;
    return Promise.resolve();
  }
  pause() {
    this.paused = true;
  }
}

const deckOn = (decodeMs: number | null = null) => {
  const video = new FakeVideo(decodeMs);
  return { video, deck: new VideoDeck(video as unknown as HTMLVideoElement) };
};

/** A clock for the deck: `to(ms)` moves performance.now() there a millisecond at a time, running the timers due. */
function clock() {
  vi.useFakeTimers();
  let now = 0;
  const spy = vi.spyOn(performance, 'now').mockImplementation(() => now);
  return {
    to(ms: number, eachMs?: () => void) {
      while (now < ms) {
        now += 1;
        vi.advanceTimersByTime(1);
        eachMs?.();
      }
    },
    stop() {
      spy.mockRestore();
      vi.useRealTimers();
    },
  };
}

/** Asks the deck for `t` of `src` by hand, noting the ask in the element's log. */
const ask = (deck: VideoDeck, video: FakeVideo, src: string, t: number) => {
  video.log.push({ kind: 'ask', at: performance.now(), src, t });
  deck.show(src, t);
};

/** Each seek or opening and the place last asked for before it started. */
const startsWithAsked = (video: FakeVideo) => {
  let asked: Entry | null = null;
  const pairs: { start: Entry; asked: Entry | null }[] = [];
  for (const entry of video.log) {
    if (entry.kind === 'ask') asked = entry;
    else pairs.push({ start: entry, asked });
  }
  return pairs;
};

/** A drag: a new frame every 17 ms for two seconds, 0.1 s of source further each step. */
const STEPS = 120;
const STEP_MS = 17;

describe('a viewer video element scrubbed by hand', () => {
  it.each([
    // How long the decoder takes for a seek; the gap from one seek's start to the next.
    { machine: 'free', decodeMs: 20, gapMs: 20 + 100, leastSeeks: 10 },
    { machine: 'busy', decodeMs: 100, gapMs: 100 + 200, leastSeeks: 6 },
    { machine: 'starved', decodeMs: 400, gapMs: 400 + 500, leastSeeks: 2 },
  ])(
    'on a $machine machine, follows a steady drag at a bounded rate, each seek the latest position, then the exact frame at rest',
    ({ decodeMs, gapMs, leastSeeks }) => {
      const time = clock();
      const { video, deck } = deckOn(decodeMs);
      for (let i = 0; i <= STEPS; i++) {
        time.to(i * STEP_MS);
        ask(deck, video, 'one.mp4', 1 + i * 0.1);
      }
      const during = startsWithAsked(video);
      expect(during.length).toBeGreaterThanOrEqual(leastSeeks);
      during.forEach(({ start, asked }, n) => {
        expect(start.t).toBe(asked?.t);
        if (n > 0) expect(start.at - during[n - 1].start.at).toBe(gapMs);
      });
      // At rest: the frame where the drag stopped, in its turn, and nothing more.
      time.to(STEPS * STEP_MS + 4 * gapMs);
      expect(startsWithAsked(video).length - during.length).toBeLessThanOrEqual(1);
      expect(video.seeks.at(-1)).toBe(1 + STEPS * 0.1);
      time.stop();
    },
  );

  it('seeks a click after a still moment at once, and asks nothing for a time on the frame it shows', () => {
    const time = clock();
    const { video, deck } = deckOn(30);
    time.to(1000);
    deck.show('one.mp4', 2);
    expect(video.loads).toEqual(['one.mp4']);
    time.to(2000);
    deck.show('one.mp4', 3);
    expect(video.seeks).toEqual([2, 3]);
    time.to(3000);
    deck.show('one.mp4', 3.01);
    deck.show('one.mp4', 3 - 0.01);
    time.to(4000);
    expect(video.seeks).toEqual([2, 3]);
    deck.show('one.mp4', 3 + 1 / 30);
    expect(video.seeks).toEqual([2, 3, 3 + 1 / 30]);
    time.stop();
  });

  it('dragged across a cut to another file, opens it during the drag at the latest position, out of sight only until it has opened', () => {
    const time = clock();
    const { video, deck } = deckOn(40);
    deck.show('one.mp4', 1);
    time.to(1000);
    video.log.length = 0;
    const hiddenAt: number[] = [];
    const CUT = 60;
    for (let i = 1; i <= STEPS; i++) {
      time.to(1000 + i * STEP_MS, () => video.hidden && hiddenAt.push(performance.now()));
      if (i < CUT) ask(deck, video, 'one.mp4', 1 + i * 0.1);
      else ask(deck, video, 'two.mp4', (i - CUT) * 0.1 + 0.05);
      if (i === CUT) expect(video.hidden).toBe(true);
    }
    const pairs = startsWithAsked(video);
    const opening = pairs.findIndex((p) => p.start.src === 'two.mp4' && p.start.kind === 'open');
    const cutAt = 1000 + CUT * STEP_MS;
    const opened = pairs[opening].start.at;
    expect(video.loads).toEqual(['one.mp4', 'two.mp4']);
    // Opened in its turn while the pointer still moves, sought as it opens, and sought on after.
    expect(opened - cutAt).toBeLessThanOrEqual(40 + 100);
    pairs.forEach(({ start, asked }) => expect(start.t).toBe(asked?.t));
    expect(pairs.slice(opening + 1).length).toBeGreaterThanOrEqual(3);
    expect(pairs.slice(opening + 1).every((p) => p.start.src === 'two.mp4')).toBe(true);
    // Out of sight from the cut until the new file has its frame, and not a moment besides.
    expect(hiddenAt).toEqual(Array.from({ length: opened + 40 - cutAt - 1 }, (_, n) => cutAt + 1 + n));
    time.stop();
  });
});

describe('a viewer video element told where to stand', () => {
  it('played backwards, seeks each frame as the last lands and rests twice its time, with no floor', () => {
    const time = clock();
    const { video, deck } = deckOn();
    deck.show('one.mp4', 2, false);
    video.land();
    time.to(100);
    deck.show('one.mp4', 1.9, false);
    time.to(110); // 10 ms: the next waits 20 ms
    video.land();
    deck.show('one.mp4', 1.8, false);
    time.to(129);
    expect(video.seeks).toEqual([2, 1.9]);
    time.to(130);
    expect(video.seeks).toEqual([2, 1.9, 1.8]);
    time.stop();
  });

  it('shows the next place asked for though a file will not open', () => {
    const time = clock();
    const { video, deck } = deckOn();
    deck.show('broken.mp4', 0);
    expect(video.hidden).toBe(true);
    video.dispatchEvent(new Event('error'));
    time.to(1000);
    deck.show('one.mp4', 1);
    expect([video.loads, video.seeks]).toEqual([['broken.mp4', 'one.mp4'], [1]]);
    time.stop();
  });

  it("while playing, leans its rate toward a near playhead and seeks ahead by a seek's own time when far behind", () => {
    const now = vi.spyOn(performance, 'now');
    const { video, deck } = deckOn();
    now.mockReturnValue(0);
    deck.playAt(3, 1); // paused at 0: sought to 3 and started
    expect([video.seeks, video.paused]).toEqual([[3], false]);
    now.mockReturnValue(400); // the seek took 0.4 s to land
    video.land();
    deck.playAt(3.1, 1); // 0.1 s behind: runs faster, no seek
    expect(video.seeks).toEqual([3]);
    expect(video.playbackRate).toBeCloseTo(1.33, 2);
    video.advance(0.2);
    deck.playAt(3.2, 1); // caught up
    expect(video.playbackRate).toBe(1);
    deck.playAt(5, 2); // far behind at double speed, and at once: aims where the playhead will be when it lands
    expect(video.seeks).toEqual([3, 5 + 0.4 * 2]);
    deck.playAt(5.5, 2); // nothing more while that seek is under way
    expect(video.seeks).toHaveLength(2);
    now.mockRestore();
  });
});
