import { afterEach, describe, expect, it, vi } from 'vitest';
import { DECK_SIZE, VideoDeck, type Spot } from './videoDeck';

type Entry = { kind: 'ask' | 'open' | 'seek'; at: number; video: number; src: string | null; t: number };

/** The asks of a test and, as each starts, every seek and opening of every element, in order. */
let log: Entry[] = [];

/**
 * A media element whose seeks and openings land when the test says so, or, given `decodeMs`,
 * that long after they start, as a decoder's do. As a browser's, its `seeking` drops when a seek
 * completes, a task before its `seeked` event.
 */
class FakeVideo extends EventTarget {
  seeks: number[] = [];
  seeking = false;
  paused = true;
  playbackRate = 1;
  loads: string[] = [];
  style = { visibility: '' };
  dataset: Record<string, string> = {};
  private time = 0;
  private file: string | null = null;
  /** Whether the file has had its first seek, the one that opens it at the asked time. */
  private opened = false;
  constructor(
    readonly n: number,
    private readonly decodeMs: number | null,
  ) {
    super();
  }
  get currentTime() {
    return this.time;
  }
  set currentTime(t: number) {
    this.time = t;
    this.seeks.push(t);
    this.seeking = true;
    log.push({ kind: this.opened ? 'seek' : 'open', at: performance.now(), video: this.n, src: this.file, t });
    this.opened = true;
    if (this.decodeMs !== null) setTimeout(() => this.land(), this.decodeMs);
  }
  /** Plays on for `seconds` of media time. */
  advance(seconds: number) {
    this.time += seconds;
  }
  /** The seek completes; its event comes a millisecond later. */
  land() {
    this.seeking = false;
    setTimeout(() => this.dispatchEvent(new Event('seeked')), 1);
  }
  /** The seek completes and its event comes at once. */
  landNow() {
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
  removeAttribute(name: string) {
    if (name === 'src') this.file = null;
  }
  load() {}
  getAttribute(name: string) {
    return name === 'src' ? this.file : null;
  }
  /** In sight: the page sees this element's picture. */
  get shown() {
    return this.style.visibility !== 'hidden';
  }
  get front() {
    return this.dataset.testid === 'viewer-video';
  }
  play() {
    this.paused = false;
    return Promise.resolve();
  }
  pause() {
    this.paused = true;
  }
}

const deckOn = (decodeMs: number | null = null, size = DECK_SIZE) => {
  log = [];
  const videos = Array.from({ length: size }, (_, n) => new FakeVideo(n, decodeMs));
  return { videos, video: videos[0], deck: new VideoDeck(videos as unknown as HTMLVideoElement[]) };
};

/**
 * A clock for the deck: `to(ms)` moves performance.now() there a millisecond at a time, running
 * the timers due and drawing a frame of the page every 16 ms, except while `stall` holds them.
 */
function clock() {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  let now = 0;
  let frames: FrameRequestCallback[] = [];
  let stalledUntil = -Infinity;
  vi.spyOn(performance, 'now').mockImplementation(() => now);
  vi.stubGlobal('requestAnimationFrame', (f: FrameRequestCallback) => frames.push(f));
  vi.stubGlobal('cancelAnimationFrame', () => {
    frames = [];
  });
  return {
    to(ms: number, eachMs?: () => void) {
      while (now < ms) {
        now += 1;
        vi.advanceTimersByTime(1);
        if (now % 16 === 0 && now >= stalledUntil) {
          const due = frames;
          frames = [];
          due.forEach((f) => f(now));
        }
        eachMs?.();
      }
    },
    /** The page draws no frame for the next `ms`: it is starved. */
    stall(ms: number) {
      stalledUntil = now + ms;
    },
  };
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

/** Asks the deck for `t` of clip `key` (of `src`) by hand, noting the ask in the log. */
const ask = (deck: VideoDeck, src: string, t: number, key = src) => {
  log.push({ kind: 'ask', at: performance.now(), video: -1, src, t });
  deck.show({ key, src, t });
};

/** Each seek or opening and the place last asked for before it started. */
const startsWithAsked = () => {
  let asked: Entry | null = null;
  const pairs: { start: Entry; asked: Entry | null }[] = [];
  for (const entry of log) {
    if (entry.kind === 'ask') asked = entry;
    else pairs.push({ start: entry, asked });
  }
  return pairs;
};

/** A drag: a new frame every 17 ms for two seconds, 0.1 s of source further each step. */
const STEPS = 120;
const STEP_MS = 17;

describe('the viewer video elements scrubbed by hand', () => {
  it.each([
    // How long the decoder takes for a seek; the gap from one seek's start to the next.
    { machine: 'free', decodeMs: 20, gapMs: 20 + 1 + 100, leastSeeks: 10 },
    { machine: 'busy', decodeMs: 100, gapMs: 100 + 1 + 202, leastSeeks: 6 },
    { machine: 'starved', decodeMs: 400, gapMs: 400 + 1 + 500, leastSeeks: 2 },
  ])(
    'on a $machine machine drawing its frames on the beat, follow a steady drag at a bounded rate, each seek the latest position, then the exact frame at rest',
    ({ decodeMs, gapMs, leastSeeks }) => {
      const time = clock();
      const { video, deck } = deckOn(decodeMs);
      for (let i = 0; i <= STEPS; i++) {
        time.to(i * STEP_MS);
        ask(deck, 'one.mp4', 1 + i * 0.1);
      }
      const during = startsWithAsked();
      expect(during.length).toBeGreaterThanOrEqual(leastSeeks);
      during.forEach(({ start, asked }, n) => {
        expect(start.t).toBe(asked?.t);
        if (n > 0) expect(start.at - during[n - 1].start.at).toBe(gapMs);
      });
      // At rest: the frame where the drag stopped, in its turn, and nothing more.
      time.to(STEPS * STEP_MS + 4 * gapMs);
      expect(startsWithAsked().length - during.length).toBeLessThanOrEqual(1);
      expect(video.seeks.at(-1)).toBe(1 + STEPS * 0.1);
      expect(video.shown).toBe(true);
    },
  );

  it('starts no second seek in the moment between a seek completing and its event', () => {
    const time = clock();
    const { video, deck } = deckOn();
    ask(deck, 'one.mp4', 0.5);
    video.landNow();
    time.to(1000);
    ask(deck, 'one.mp4', 1);
    video.seeking = false; // completed; its event not yet dispatched
    time.to(2000);
    ask(deck, 'one.mp4', 2);
    expect(video.seeks).toEqual([0.5, 1]);
    video.landNow();
    time.to(2600);
    expect(video.seeks).toEqual([0.5, 1, 2]);
  });

  it('after a seek that made the page late, seeks nothing more while the drag goes on, shows the frame where the pointer holds still, and follows the drag again once a seek leaves the page on the beat', () => {
    const time = clock();
    const { video, deck } = deckOn(40);
    let step = 0;
    /** A steady drag until `ms`; with `starved`, the page draws no frame while a seek decodes. */
    const dragTo = (ms: number, starved: boolean) => {
      while (performance.now() < ms) {
        if (starved && video.seeking) time.stall(40);
        time.to(++step * STEP_MS);
        ask(deck, 'one.mp4', step * 0.1);
      }
    };
    // A click first, with the page on the beat.
    ask(deck, 'one.mp4', 5);
    time.to(1000);
    log.length = 0;
    step = 60;
    const starts = () => startsWithAsked().map((p) => p.start);
    dragTo(3000, true);
    // The first seek shares the page's frames with its drawing for the press; the next, well into
    // the drag, made the page late: nothing more is sought while the drag goes on.
    expect(starts().map((s) => s.t)).toEqual([61 * 0.1, 69 * 0.1]);
    // The pointer holds still: the frame under it, once, after the hold.
    const heldAt = performance.now();
    time.to(heldAt + 1000);
    expect(starts().map((s) => [s.t, s.at - heldAt])).toEqual([
      [61 * 0.1, expect.any(Number)],
      [69 * 0.1, expect.any(Number)],
      [step * 0.1, 200],
    ]);
    expect(video.shown).toBe(true);
    // That seek left the page on the beat: the picture follows the drag again at the floor.
    const seen = starts().length;
    dragTo(performance.now() + 2000, false);
    const again = starts().slice(seen);
    expect(again.length).toBeGreaterThanOrEqual(10);
    expect(again.slice(2).map((s, n) => s.at - again[n + 1].at)).toEqual(again.slice(2).map(() => 40 + 1 + 100));
  });

  it("takes a page late while it opens a project or draws a press for its own doing, not the seek's: a drag after it is followed as on a free machine", () => {
    const time = clock();
    const { video, deck } = deckOn(40);
    // The project opens at a frame into the film, and the page draws its clips for a while.
    ask(deck, 'one.mp4', 2);
    time.to(100);
    time.stall(300);
    ask(deck, 'one.mp4', 2.5);
    time.to(1000);
    // A press, whose drawing makes the page late too, then a steady drag on the beat.
    log.length = 0;
    time.stall(60);
    ask(deck, 'one.mp4', 3);
    for (let i = 1; i <= STEPS; i++) {
      time.to(1000 + i * STEP_MS);
      ask(deck, 'one.mp4', 3 + i * 0.1);
    }
    expect(startsWithAsked().length).toBeGreaterThanOrEqual(10);
    expect(video.seeks.length).toBeGreaterThanOrEqual(11);
  });

  it('tells a starved page by a seek well into a drag across gaps between clips, as by one within a clip', () => {
    const time = clock();
    const { video, deck } = deckOn(40);
    ask(deck, 'one.mp4', 5);
    time.to(1000);
    log.length = 0;
    // Clips of 0.5 s of the drag with gaps of two steps between them; the page draws no frame while a seek decodes.
    for (let i = 1; i <= STEPS; i++) {
      if (video.seeking) time.stall(40);
      time.to(1000 + i * STEP_MS);
      if (i % 10 < 2) deck.none();
      else ask(deck, 'one.mp4', 5 + i * 0.1, `clip${Math.floor(i / 10)}`);
    }
    expect(startsWithAsked().length).toBe(2);
  });

  it('seeks a click after a still moment at once, and asks nothing for a time on the frame it shows', () => {
    const time = clock();
    const { video, deck } = deckOn(30);
    time.to(1000);
    ask(deck, 'one.mp4', 2);
    expect(video.loads).toEqual(['one.mp4']);
    time.to(2000);
    ask(deck, 'one.mp4', 3);
    expect(video.seeks).toEqual([2, 3]);
    time.to(3000);
    ask(deck, 'one.mp4', 3.01);
    ask(deck, 'one.mp4', 3 - 0.01);
    time.to(4000);
    expect(video.seeks).toEqual([2, 3]);
    ask(deck, 'one.mp4', 3 + 1 / 30);
    expect(video.seeks).toEqual([2, 3, 3 + 1 / 30]);
  });

  it('dragged across a cut to another file, opens it in another element during the drag at the latest position, which comes in sight once it has its frame', () => {
    const time = clock();
    const { videos, deck } = deckOn(40);
    ask(deck, 'one.mp4', 1);
    time.to(1000);
    log.length = 0;
    const blankAt: number[] = [];
    const CUT = 60;
    for (let i = 1; i <= STEPS; i++) {
      time.to(1000 + i * STEP_MS, () => videos.every((v) => !v.shown) && blankAt.push(performance.now()));
      if (i < CUT) ask(deck, 'one.mp4', 1 + i * 0.1);
      else ask(deck, 'two.mp4', (i - CUT) * 0.1 + 0.05);
      if (i === CUT) expect(videos.map((v) => v.shown)).toEqual([false, false, false, false]);
    }
    const pairs = startsWithAsked();
    const opening = pairs.findIndex((p) => p.start.src === 'two.mp4' && p.start.kind === 'open');
    const cutAt = 1000 + CUT * STEP_MS;
    const opened = pairs[opening].start.at;
    const second = videos[pairs[opening].start.video];
    expect([videos[0].loads, second === videos[0], second.loads]).toEqual([['one.mp4'], false, ['two.mp4']]);
    // Opened in its turn while the pointer still moves, sought as it opens, and sought on after.
    expect(opened - cutAt).toBeLessThanOrEqual(40 + 1 + 100);
    pairs.forEach(({ start, asked }) => expect(start.t).toBe(asked?.t));
    expect(pairs.slice(opening + 1).length).toBeGreaterThanOrEqual(3);
    expect(pairs.slice(opening + 1).every((p) => p.start.src === 'two.mp4')).toBe(true);
    // Nothing in sight from the cut until the new file has its frame, and not a moment besides.
    expect(blankAt).toEqual(Array.from({ length: opened + 40 + 1 - cutAt - 1 }, (_, n) => cutAt + 1 + n));
    expect([second.shown, second.front, videos[0].shown, videos[0].front]).toEqual([true, true, false, false]);
  });

  it('dragged back across the cut, only seeks the element that still holds the first file, out of sight until it stands on that clip again', () => {
    const time = clock();
    const { videos, deck } = deckOn(40);
    ask(deck, 'one.mp4', 1, 'a');
    time.to(500);
    ask(deck, 'two.mp4', 0.5, 'b');
    time.to(1000);
    ask(deck, 'one.mp4', 1.9, 'a');
    // The element holding the first file still stands at 1: the seek to 1.9 is for the same clip.
    expect(videos[0].shown).toBe(true);
    time.to(1500);
    // Another clip of the same file: its old picture is not this clip's.
    ask(deck, 'one.mp4', 0.4, 'c');
    expect(videos.map((v) => v.shown)).toEqual([false, false, false, false]);
    time.to(2000);
    expect([videos[0].shown, videos[0].seeks]).toEqual([true, [1, 1.9, 0.4]]);
    ask(deck, 'one.mp4', 5, 'c');
    expect(videos[0].shown).toBe(true);
    expect(videos.flatMap((v) => v.loads)).toEqual(['one.mp4', 'two.mp4']);
  });
});

describe('the viewer video elements at rest', () => {
  const around: Spot[] = [
    { key: 'next', src: 'two.mp4', t: 4 },
    { key: 'before', src: 'three.mp4', t: 1.9 },
    { key: 'after next', src: 'one.mp4', t: 8 },
    { key: 'after that', src: 'four.mp4', t: 0 },
  ];

  it('open the files of the clips around the playhead once it has stood still, one at a time, and show one at once when the playhead reaches it', () => {
    const time = clock();
    const { videos, deck } = deckOn(30);
    ask(deck, 'one.mp4', 1, 'here');
    deck.prepare(around);
    time.to(399);
    expect(log.filter((e) => e.kind !== 'ask')).toHaveLength(1);
    time.to(2000);
    // The same file as the clip on show is not opened twice; the rest, as far as the elements go.
    expect(videos.map((v) => [v.getAttribute('src'), v.currentTime])).toEqual([
      ['one.mp4', 1],
      ['two.mp4', 4],
      ['three.mp4', 1.9],
      ['four.mp4', 0],
    ]);
    const starts = log.filter((e) => e.kind !== 'ask').map((e) => e.at);
    starts.slice(1).forEach((at, n) => expect(at - starts[n]).toBeGreaterThanOrEqual(30));
    expect(videos.map((v) => v.shown)).toEqual([true, false, false, false]);
    // Scrubbed onto the next clip: the element readied for it comes in front at once.
    ask(deck, 'two.mp4', 4.2, 'next');
    expect([videos[1].shown, videos[1].front, videos[0].shown]).toEqual([true, true, false]);
    expect(videos[1].seeks).toEqual([4, 4.2]);
  });

  it('readies nothing while the playhead moves, and gives a new file to the element holding none of the clips around, used longest ago', () => {
    const time = clock();
    const { videos, deck } = deckOn(20, 3);
    ask(deck, 'one.mp4', 1, 'here');
    deck.prepare(around.slice(0, 2));
    time.to(1000);
    expect(videos.map((v) => v.getAttribute('src'))).toEqual(['one.mp4', 'two.mp4', 'three.mp4']);
    // A drag on: each step asks again, so nothing more is readied.
    for (let i = 0; i < 30; i++) {
      time.to(1000 + i * STEP_MS);
      ask(deck, 'one.mp4', 1 + i * 0.05, 'here');
      deck.prepare([{ key: 'far', src: 'far.mp4', t: 0 }]);
    }
    expect(videos.flatMap((v) => v.loads)).toEqual(['one.mp4', 'two.mp4', 'three.mp4']);
    // A new file while two.mp4 is around: the element with three.mp4 gives way.
    deck.prepare([around[0]]);
    time.to(3000);
    ask(deck, 'five.mp4', 1, 'elsewhere');
    time.to(3500);
    expect(videos.map((v) => v.getAttribute('src'))).toEqual(['one.mp4', 'two.mp4', 'five.mp4']);
  });

  it('lets go of every file when done, so no element keeps a decoder', () => {
    const time = clock();
    const { videos, deck } = deckOn(20);
    ask(deck, 'one.mp4', 1, 'here');
    deck.prepare(around);
    time.to(2000);
    deck.dispose();
    expect(videos.map((v) => v.getAttribute('src'))).toEqual([null, null, null, null]);
  });
});

describe('the viewer video elements told where to stand', () => {
  it('played backwards, seek each frame as the last lands and rests twice its time, with no floor', () => {
    const time = clock();
    const { video, deck } = deckOn();
    deck.show({ key: 'a', src: 'one.mp4', t: 2 }, false);
    video.landNow();
    time.to(100);
    deck.show({ key: 'a', src: 'one.mp4', t: 1.9 }, false);
    time.to(110); // 10 ms: the next waits 20 ms
    video.landNow();
    deck.show({ key: 'a', src: 'one.mp4', t: 1.8 }, false);
    time.to(129);
    expect(video.seeks).toEqual([2, 1.9]);
    time.to(130);
    expect(video.seeks).toEqual([2, 1.9, 1.8]);
  });

  it('show the next place asked for though a file will not open', () => {
    const time = clock();
    const { videos, deck } = deckOn();
    ask(deck, 'broken.mp4', 0);
    expect(videos[0].shown).toBe(false);
    videos[0].dispatchEvent(new Event('error'));
    time.to(1000);
    ask(deck, 'one.mp4', 1);
    expect(videos.flatMap((v) => v.loads)).toEqual(['broken.mp4', 'one.mp4']);
    expect(videos.flatMap((v) => v.seeks)).toEqual([1]);
  });

  it('with nothing under the playhead, show no element', () => {
    const time = clock();
    const { videos, deck } = deckOn();
    ask(deck, 'one.mp4', 1);
    videos[0].landNow();
    time.to(100);
    deck.none();
    expect(videos.map((v) => v.shown)).toEqual([false, false, false, false]);
  });

  it("while playing, lean the rate toward a near playhead and seek ahead by a seek's own time when far behind", () => {
    const now = vi.spyOn(performance, 'now');
    const { video, deck } = deckOn();
    const at = (t: number) => ({ key: 'a', src: 'one.mp4', t });
    now.mockReturnValue(0);
    deck.playAt(at(3), 1); // paused at 0: sought to 3 and started
    expect([video.seeks, video.paused, video.shown]).toEqual([[3], false, true]);
    now.mockReturnValue(400); // the seek took 0.4 s to land
    video.landNow();
    deck.playAt(at(3.1), 1); // 0.1 s behind: runs faster, no seek
    expect(video.seeks).toEqual([3]);
    expect(video.playbackRate).toBeCloseTo(1.33, 2);
    video.advance(0.2);
    deck.playAt(at(3.2), 1); // caught up
    expect(video.playbackRate).toBe(1);
    deck.playAt(at(5), 2); // far behind at double speed, and at once: aims where the playhead will be when it lands
    expect(video.seeks).toEqual([3, 5 + 0.4 * 2]);
    deck.playAt(at(5.5), 2); // nothing more while that seek is under way
    expect(video.seeks).toHaveLength(2);
  });

  it('while playing, cue the next clip in an element behind, which steps to the front at the cut', () => {
    const time = clock();
    const { videos, deck } = deckOn(20);
    deck.playAt({ key: 'a', src: 'one.mp4', t: 1 }, 1);
    time.to(100);
    deck.cue({ key: 'b', src: 'two.mp4', t: 5 });
    time.to(200);
    const behind = videos.find((v) => v.getAttribute('src') === 'two.mp4')!;
    expect([behind.currentTime, behind.shown, behind.paused, videos[0].shown]).toEqual([5, false, true, true]);
    deck.playAt({ key: 'b', src: 'two.mp4', t: 5.01 }, 1);
    expect([behind.front, behind.shown, behind.paused, videos[0].shown, videos[0].paused]).toEqual([true, true, false, false, true]);
    expect(behind.loads).toEqual(['two.mp4']);
  });
});
