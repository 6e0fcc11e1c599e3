import { describe, expect, it } from 'vitest';
import { A1, V1, V2, clip } from '../../model/testing/fixtures';
import { clipsAround, clockStep, displayedClip, formatViewerTimecode, playbackRateFor } from './playback';

describe('viewer rules', () => {
  it.each([
    [75.5, '00:01:15:15'],
    [3599.99, '00:59:59:29'],
    [0, '00:00:00:00'],
    [3661.5, '01:01:01:15'],
  ])('timecode of %f is %s', (t, expected) => {
    expect(formatViewerTimecode(t)).toBe(expected);
  });

  const clips = [
    clip('low', V1, 0, 4),
    clip('high', V2, 2, 2),
    clip('sound', A1, 0, 8),
    clip('title', V2, 0, 8, { type: 'text' }),
    clip('next', V1, 4, 2),
  ];
  it.each([
    [1, 'low'],
    [2, 'high'],
    [3.99, 'high'],
    [4, 'next'],
    [6, null],
  ])('at %f the picture is %s', (p, expected) => {
    expect(displayedClip(clips, p)?.id ?? null).toBe(expected);
  });

  it.each([
    [1, 0, 1],
    [2, 4, 8],
    [4, 8, 16],
    [0.05, 0, 1 / 16],
    [0.1, -2, 0.2],
    [Number.NaN, 0, 1],
  ])('speed %f with shuttle %f plays at a rate the element takes (%f)', (speed, shuttle, rate) => {
    expect(playbackRateFor(speed, shuttle)).toBe(rate);
  });

  it.each([
    ['runs on', 1, 0.5, 0, 10, false, { playhead: 1.5, stop: false }],
    ['pauses short of the end', 9.99, 0.5, 0, 10, false, { playhead: 9.99, stop: true }],
    ['wraps to 0 with loop', 9.99, 0.5, 0, 10, true, { playhead: 0, stop: false }],
    ['reverse holds at 0', 0.1, 0.5, -2, 10, false, { playhead: 0, stop: false }],
    ['reverse wraps to the end with loop', 0.1, 0.5, -2, 10, true, { playhead: 10, stop: false }],
    ['shuttle 4 runs four times as fast', 1, 0.5, 4, 10, false, { playhead: 3, stop: false }],
  ])('the clock %s', (_name, p, elapsed, shuttle, total, loop, expected) => {
    expect(clockStep(p, elapsed, shuttle, total, loop)).toEqual(expected);
  });

  describe('the clips around the one on show, which the viewer opens while the playhead rests', () => {
    // V2 lies over V1: 'over' hides the middle of 'long'; a gap before 'far'; a still image and sound are no pictures to open.
    const timeline = [
      clip('first', V1, 0, 2, { trimStart: 10 }),
      clip('long', V1, 2, 6),
      clip('over', V2, 4, 2, { trimStart: 3 }),
      clip('still', V1, 8, 1, { type: 'image' }),
      clip('far', V1, 12, 2, { trimStart: 1 }),
      clip('sound', A1, 0, 20),
    ];
    const around = (id: string, n: number) =>
      clipsAround(
        timeline,
        timeline.find((c) => c.id === id)!,
        n,
      ).map(({ clip: c, at }) => [c.id, Number(at.toFixed(3))]);
    const lastFrameBefore = (t: number) => Number((t - 1 / 30).toFixed(3));
    it.each([
      // The next first, then the one before, then further out; each where a scrub first meets its picture.
      // 'long' shows again after 'over' and before it: it is the next, once.
      {
        on: 'over',
        n: 3,
        expected: [
          ['long', 6],
          ['first', lastFrameBefore(2)],
          ['far', 12],
        ],
      },
      // Past the image and the gap; nothing before the start.
      {
        on: 'first',
        n: 3,
        expected: [
          ['long', 2],
          ['over', 4],
          ['far', 12],
        ],
      },
      {
        on: 'far',
        n: 2,
        expected: [
          ['long', lastFrameBefore(8)],
          ['over', lastFrameBefore(6)],
        ],
      },
      { on: 'long', n: 1, expected: [['over', 4]] },
    ])('around $on, at most $n', ({ on, n, expected }) => {
      expect(around(on, n)).toEqual(expected);
    });
  });
});
