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
  getAttribute() {
    return null;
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
  it('scrubbed: one seek at a time, the latest position wins, and each waits twice as long as the last took', () => {
    vi.useFakeTimers();
    const now = vi.spyOn(performance, 'now').mockReturnValue(0);
    const { video, deck } = deckOn();
    deck.seek(1);
    for (let i = 1; i <= 120; i++) deck.seek(1 + i * 0.1);
    expect(video.seeks).toEqual([1]);
    now.mockReturnValue(40); // the seek took 40 ms: the next waits 80 ms more
    video.land();
    deck.seek(14);
    deck.seek(15);
    now.mockReturnValue(100);
    vi.advanceTimersByTime(60);
    expect(video.seeks).toEqual([1]);
    now.mockReturnValue(120);
    vi.advanceTimersByTime(20);
    expect(video.seeks).toEqual([1, 15]);
    now.mockReturnValue(2120); // a seek of 2 s on a starved machine: the wait is held to 500 ms
    video.land();
    deck.seek(20);
    now.mockReturnValue(2420);
    vi.advanceTimersByTime(300);
    expect(video.seeks).toEqual([1, 15]);
    now.mockReturnValue(2620);
    vi.advanceTimersByTime(200);
    expect(video.seeks).toEqual([1, 15, 20]);
    now.mockRestore();
    vi.useRealTimers();
  });

  it('asks for no seek while the asked time falls on the frame it shows', () => {
    const now = vi.spyOn(performance, 'now').mockReturnValue(0);
    const { video, deck } = deckOn();
    deck.seek(2);
    video.land();
    deck.seek(2.01);
    deck.seek(2 - 0.01);
    expect(video.seeks).toEqual([2]);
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
