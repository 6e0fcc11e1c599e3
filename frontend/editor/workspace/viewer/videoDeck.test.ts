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

describe('a viewer video element told where to stand', () => {
  it('scrubbed: the first frame asked at once, nothing more while the playhead keeps moving, the latest frame once it holds still', () => {
    vi.useFakeTimers();
    const now = vi.spyOn(performance, 'now').mockReturnValue(0);
    const { video, deck } = deckOn();
    deck.seek(1);
    video.land(); // a seek near a key frame lands within the beat
    // A drag: a new frame every 17 ms for two seconds, the decoder free all the while.
    for (let i = 1; i <= 120; i++) {
      now.mockReturnValue(i * 17);
      vi.advanceTimersByTime(17);
      deck.seek(1 + i * 0.1);
    }
    expect(video.seeks).toEqual([1]);
    now.mockReturnValue(2040 + 100);
    vi.advanceTimersByTime(100);
    expect(video.seeks).toEqual([1]);
    now.mockReturnValue(2040 + 120); // still for a moment: the frame under the playhead
    vi.advanceTimersByTime(20);
    expect(video.seeks).toEqual([1, 13]);
    now.mockRestore();
    vi.useRealTimers();
  });

  it('scrubbed into a clip of another file: out of sight and not opened while the playhead moves, opened at its frame once it holds still', () => {
    vi.useFakeTimers();
    const now = vi.spyOn(performance, 'now').mockReturnValue(0);
    const { video, deck } = deckOn();
    deck.show('one.mp4', 1);
    video.land();
    const drawn = () => ({ loads: video.loads, seeks: video.seeks, hidden: video.style.visibility === 'hidden' });
    now.mockReturnValue(17);
    deck.show('one.mp4', 1.5);
    now.mockReturnValue(34);
    deck.show('two.mp4', 0.2);
    now.mockReturnValue(51);
    deck.show('two.mp4', 0.4);
    expect(drawn()).toEqual({ loads: ['one.mp4'], seeks: [1], hidden: true });
    now.mockReturnValue(51 + 120);
    vi.advanceTimersByTime(120);
    expect(drawn()).toEqual({ loads: ['one.mp4', 'two.mp4'], seeks: [1, 0.4], hidden: false });
    // Played backwards the playhead moves by itself: each of its frames is asked for at once.
    video.land();
    now.mockReturnValue(200);
    deck.show('two.mp4', 0.3, false);
    expect(video.seeks).toEqual([1, 0.4, 0.3]);
    now.mockRestore();
    vi.useRealTimers();
  });

  it('asked now and then: one seek at a time, the latest position wins, and each waits twice as long as the last took', () => {
    vi.useFakeTimers();
    const now = vi.spyOn(performance, 'now').mockReturnValue(0);
    const { video, deck } = deckOn();
    deck.seek(1);
    now.mockReturnValue(200); // asked again while the first is in flight
    deck.seek(4);
    now.mockReturnValue(400);
    deck.seek(5);
    expect(video.seeks).toEqual([1]);
    now.mockReturnValue(500); // the seek took 500 ms: the next waits 500 ms more (the cap)
    video.land();
    now.mockReturnValue(999);
    vi.advanceTimersByTime(499);
    expect(video.seeks).toEqual([1]);
    now.mockReturnValue(1000);
    vi.advanceTimersByTime(1);
    expect(video.seeks).toEqual([1, 5]);
    now.mockReturnValue(1040); // 40 ms: the next waits 80 ms
    video.land();
    now.mockReturnValue(1100);
    deck.seek(8);
    vi.advanceTimersByTime(19);
    expect(video.seeks).toEqual([1, 5]);
    now.mockReturnValue(1120);
    vi.advanceTimersByTime(1);
    expect(video.seeks).toEqual([1, 5, 8]);
    now.mockRestore();
    vi.useRealTimers();
  });

  it('asks for no seek while the asked time falls on the frame it shows', () => {
    const now = vi.spyOn(performance, 'now').mockReturnValue(0);
    const { video, deck } = deckOn();
    deck.seek(2);
    video.land();
    now.mockReturnValue(1000);
    deck.seek(2.01);
    deck.seek(2 - 0.01);
    expect(video.seeks).toEqual([2]);
    now.mockReturnValue(2000);
    deck.seek(2 + 1 / 30);
    expect(video.seeks).toEqual([2, 2 + 1 / 30]);
    now.mockRestore();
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
