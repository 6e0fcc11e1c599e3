import { describe, expect, it } from 'vitest';
import { A1, V1, V2, clip } from '../../model/testing/fixtures';
import { clockStep, displayedClip, formatViewerTimecode, playbackRateFor } from './playback';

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
});
