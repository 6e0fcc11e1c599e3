import { describe, expect, it, vi } from 'vitest';
import { VideoDeck } from './videoDeck';

/** A media element whose seeks land when the test says so, as a decoder's do. */
class FakeVideo extends EventTarget {
  seeks: number[] = [];
  seeking = false;
  paused = true;
  playbackRate = 1;
  private time = 0;
  get currentTime() {
    return this.time;
  }
  set currentTime(t: number) {
    this.time = t;
    this.seeks.push(t);
    this.seeking = true;
  }
  /** Plays on for `seconds` of media time. */
  advance(seconds: number) {
    this.time += seconds;
  }
  land() {
    this.seeking = false;
    this.dispatchEvent(new Event('seeked'));
  }
  loads: string[] = [];
  style = { visibility: '' };
  private file: string | null = null;
  set src(file: string) {
    this.file = file;
    this.loads.push(file);
    this.time = 0;
  }
  getAttribute(name: string) {
    return name === 'src' ? this.file : null;
  }
  play() {
    this.paused = false;
    return Promise.resolve();
  }
  pause() {
    this.paused = true;
  }
}

const deckOn = () => {
  const video = new FakeVideo();
  return { video, deck: new VideoDeck(video as unknown as HTMLVideoElement) };
};

/** A clock for the deck: `to(ms)` moves performance.now() there and runs the timers due by then. */
function clock() {
  vi.useFakeTimers();
  let now = 0;
  const spy = vi.spyOn(performance, 'now').mockImplementation(() => now);
  return {
    to(ms: number) {
      while (now < ms) {
        now += 1;
        vi.advanceTimersByTime(1);
      }
    },
    stop() {
      spy.mockRestore();
      vi.useRealTimers();
    },
  };
}

describe('a viewer video element told where to stand', () => {
  it('scrubbed: nothing sought while the pointer holds the playhead moving, the frame under it once it holds still', () => {
    const time = clock();
    const { video, deck } = deckOn();
    // A drag: the press, then a new frame every 17 ms for two seconds, the decoder free all the while.
    deck.seek(1);
    for (let i = 1; i <= 120; i++) {
      time.to(i * 17);
      deck.seek(1 + i * 0.1);
    }
    expect(video.seeks).toEqual([]);
    time.to(2040 + 199);
    expect(video.seeks).toEqual([]);
    time.to(2040 + 200);
    expect(video.seeks).toEqual([13]);
    time.stop();
  });

  it('asked after a still moment: sought a few beats later; then one seek at a time, the latest position wins, each waiting twice as long as the last took', () => {
    const time = clock();
    const { video, deck } = deckOn();
    deck.seek(1);
    time.to(49);
    expect(video.seeks).toEqual([]);
    time.to(50);
    expect(video.seeks).toEqual([1]);
    time.to(300); // asked again while the first is in flight
    deck.seek(4);
    time.to(550);
    deck.seek(5);
    time.to(600); // the seek took 550 ms: the next waits 500 ms more (the cap)
    video.land();
    time.to(1099);
    expect(video.seeks).toEqual([1]);
    time.to(1100);
    expect(video.seeks).toEqual([1, 5]);
    time.to(1140); // 40 ms: the next waits 80 ms
    video.land();
    time.to(1200);
    deck.seek(8);
    time.to(1219);
    expect(video.seeks).toEqual([1, 5]);
    time.to(1250);
    expect(video.seeks).toEqual([1, 5, 8]);
    time.stop();
  });

  it('scrubbed into a clip of another file: out of sight and not opened while the playhead moves, opened at its frame once it holds still', () => {
    const time = clock();
    const { video, deck } = deckOn();
    deck.show('one.mp4', 1);
    time.to(50);
    video.land();
    const drawn = () => ({ loads: video.loads, seeks: video.seeks, hidden: video.style.visibility === 'hidden' });
    time.to(1000);
    deck.show('one.mp4', 1.5);
    time.to(1017);
    deck.show('two.mp4', 0.2);
    time.to(1034);
    deck.show('two.mp4', 0.4);
    expect(drawn()).toEqual({ loads: ['one.mp4'], seeks: [1], hidden: true });
    time.to(1034 + 200);
    expect(drawn()).toEqual({ loads: ['one.mp4', 'two.mp4'], seeks: [1, 0.4], hidden: false });
    // Played backwards the playhead moves by itself: each of its frames is asked for at once.
    video.land();
    time.to(1300);
    deck.show('two.mp4', 0.3, false);
    expect(video.seeks).toEqual([1, 0.4, 0.3]);
    time.stop();
  });

  it('asks for no seek while the asked time falls on the frame it shows', () => {
    const time = clock();
    const { video, deck } = deckOn();
    deck.seek(2);
    time.to(50);
    video.land();
    time.to(1000);
    deck.seek(2.01);
    deck.seek(2 - 0.01);
    time.to(2000);
    expect(video.seeks).toEqual([2]);
    deck.seek(2 + 1 / 30);
    time.to(2050);
    expect(video.seeks).toEqual([2, 2 + 1 / 30]);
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
