import { describe, expect, it } from 'vitest';
import { A1, V1, V2, clip, timeline } from '../testing/fixtures';
import { detectGaps, getClipAtTime, getTotalDuration } from './queries';
import { snapToEdge } from './snapping';

describe('snapping', () => {
  const clips = [clip('c', V1, 1, 2)];
  const targets = { enabled: true, playhead: 10, clips, inPoint: null, outPoint: null };

  it.each([
    ['off', 1.05, { enabled: false }, 1.05],
    ['to a clip start', 1.15, {}, 1],
    ['to a clip end', 2.9, {}, 3],
    ['exactly 0.2 s away: not taken', 1.2, {}, 1.2],
    ['exactly 0.2 s away, written with float noise: not taken', 3.2, {}, 3.2],
    ['nothing near', 5, {}, 5],
    ['playhead and clip edge both 0.1 s away: the playhead wins', 1.1, { playhead: 1.2 }, 1.2],
    ['the nearer of two', 2.9, { outPoint: 2.95 }, 2.95],
    ['to the in point', 6.1, { inPoint: 6 }, 6],
  ])('%s', (_name, time, over, snapped) => {
    expect(snapToEdge(time, { ...targets, ...over })).toBe(snapped);
  });
});

describe('gaps', () => {
  it.each([
    ['first clip at 0.1 s: no leading gap', [clip('a', V1, 0.1, 1)], []],
    ['first clip later: a leading gap', [clip('a', V1, 1, 1)], [{ trackId: 'V1', start: 0, end: 1, afterClipId: 'a' }]],
    ['clips 0.1 s apart: no gap', [clip('a', V1, 0, 2), clip('b', V1, 2.1, 1)], []],
    [
      'a gap between neighbours in start order, whatever the clip order',
      [clip('b', V1, 3, 1), clip('a', V1, 0, 2), clip('o', V2, 2, 1)],
      [{ trackId: 'V1', start: 2, end: 3, beforeClipId: 'a', afterClipId: 'b' }],
    ],
    ['nothing after the last clip', [clip('a', V1, 0, 2)], []],
  ])('%s', (_name, clips, gaps) => {
    const s = timeline(clips);
    expect(detectGaps(s.clips, s.tracks, 'V1')).toEqual(gaps);
  });
});

describe('timeline queries', () => {
  const s = timeline([clip('a', V1, 0, 2), clip('b', A1, 1, 4), clip('c', V1, 1, 1)]);

  it('the length is the last end of any kind, 0 without clips', () => {
    expect(getTotalDuration(s.clips)).toBe(5);
    expect(getTotalDuration([])).toBe(0);
  });

  it.each([
    [1.5, undefined, 'a'],
    [2, undefined, 'b'],
    [1.5, 'A1', 'b'],
    [5, undefined, null],
    [1, 'A2', null],
    [1, 'nope', null],
  ])('at %s on %s the clip is %s', (time, trackId, id) => {
    expect(getClipAtTime(s.clips, s.tracks, time, trackId)?.id ?? null).toBe(id);
  });
});
