import { describe, expect, it } from 'vitest';
import { copyDefaultTracks } from '../../model';
import { V1, clip } from '../../model/testing/fixtures';
import { clipsInView, formatRulerTime, hitTest, rulerStep, rulerTicks, trackIndexAt } from './geometry';

const tracks = copyDefaultTracks();
const view = { zoomLevel: 100, scrollOffset: 50 };

describe('timeline geometry', () => {
  // Clip a: 1..3 s on V1, drawn from x 50 to 250 after the 50 px scroll; b narrower than 12 px.
  const clips = [clip('a', V1, 1, 2), clip('over', V1, 2, 2), clip('b', V1, 5, 0.1)];
  it.each([
    [55, 'a', 'left'],
    [56, 'a', 'body'],
    [245, 'a', 'right'],
    [150, 'a', 'body'], // overlap: the earlier clip wins
    [453, 'b', 'left'],
    [10, null, null],
  ])('x %i on V1 hits %s at its %s', (x, id, edge) => {
    const hit = hitTest(clips, tracks, x, 90, view);
    expect(hit ? [hit.clip.id, hit.edge] : [null, null]).toEqual([id, edge]);
  });

  // 1000 px wide at 100 px/s after the 50 px scroll: 0.5 s to 10.5 s is in sight.
  it.each([
    ['wholly before the area', 0, 0.3, false],
    ['its end, with the edge room, just inside', 0, 0.4, true],
    ['ending exactly on the left edge', 0, 0.5, true],
    ['across the left edge', 0.2, 2, true],
    ['inside', 3, 2, true],
    ['across the right edge', 10, 2, true],
    ['starting in the edge room on the right', 10.6, 1, true],
    ['wholly after the area', 10.7, 1, false],
    ['so short it is drawn 4 px wide, just before the area', 0.31, 0.001, true],
  ])('a clip %s is drawn: %s', (_, start, duration, drawn) => {
    const c = clip('c', V1, start as number, duration as number);
    expect(clipsInView([c], view, 1000)).toEqual(drawn ? [c] : []);
  });

  it('a y beneath the last track addresses the last track', () => {
    expect([trackIndexAt(tracks, 0), trackIndexAt(tracks, 61), trackIndexAt(tracks, 10_000)]).toEqual([0, 1, 3]);
  });

  it.each([
    [10, 10],
    [20, 5],
    [40, 2],
    [80, 1],
    [200, 1],
    [250, 0.5],
  ])('zoom %i ticks every %f s', (zoom, step) => {
    expect(rulerStep(zoom)).toBe(step);
  });

  it('marks whole seconds at 0.5 s steps and multiples of 5 s at 1 s steps', () => {
    expect(rulerTicks(2, 300).map((t) => t.major)).toEqual([true, false, true, false, true]);
    expect(
      rulerTicks(10, 80)
        .filter((t) => t.major)
        .map((t) => t.time),
    ).toEqual([0, 5, 10]);
  });

  it.each([
    [5, '0:05.0'],
    [62.5, '1:02.5'],
    [0, '0:00.0'],
  ])('ruler time of %f reads %s', (t, text) => {
    expect(formatRulerTime(t)).toBe(text);
  });
});
