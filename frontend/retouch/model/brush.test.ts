// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { displaySize, naturalPoint, sprayDots, stampRadius, strokeStamps, wheelBrushSize, type Point } from './brush';
import { parkMillerRandom } from './random';

const gaps = (start: Point, stamps: Point[]) =>
  stamps.map((p, i) => Math.hypot(p.x - (i ? stamps[i - 1] : start).x, p.y - (i ? stamps[i - 1] : start).y));

describe('stroke interpolation', () => {
  it.each([
    ['a fast horizontal stroke', { x: 0, y: 0 }, { x: 300, y: 0 }, 20],
    ['a diagonal with a small brush', { x: 5, y: 5 }, { x: 47, y: -80 }, 5],
    ['a large brush over a short way', { x: 10, y: 10 }, { x: 12, y: 11 }, 100],
    ['a fractional radius', { x: 0.5, y: 0 }, { x: 0.5, y: 33.3 }, 1.5],
  ])('%s: stamps at most half the radius apart, ending on the pointer', (_name, from, to, radius) => {
    const stamps = strokeStamps(from, to, radius);
    expect(Math.max(...gaps(from, stamps))).toBeLessThanOrEqual(radius / 2 + 1e-9);
    expect(stamps.at(-1)).toEqual(to);
  });

  it('a pointer that did not move stamps once more where it stands', () => {
    expect(strokeStamps({ x: 3, y: 4 }, { x: 3, y: 4 }, 10)).toEqual([{ x: 3, y: 4 }]);
  });

  it('a brush of 40 on a picture shown at half size has a natural radius of 40', () => {
    expect(stampRadius(40, 2)).toBe(40);
  });
});

describe('brush size by wheel', () => {
  it.each([
    [40, -100, 45],
    [40, 100, 35],
    [200, -1, 220],
    [495, -100, 500],
    [12, 100, 10],
    [40, 0, 40],
  ])('size %d with deltaY %d becomes %d', (size, deltaY, next) => {
    expect(wheelBrushSize(size, deltaY)).toBe(next);
  });
});

describe('spray', () => {
  it('scatters max(10, 1.5 r) dots inside the radius', () => {
    const dots = sprayDots({ x: 100, y: 100 }, 40, parkMillerRandom(5));
    expect(dots).toHaveLength(60);
    for (const d of dots) {
      expect(Math.hypot(d.x - 100, d.y - 100)).toBeLessThan(40);
      expect(d.radius).toBeCloseTo(1.6);
    }
    expect(sprayDots({ x: 0, y: 0 }, 2, parkMillerRandom(5))).toHaveLength(10);
  });
});

describe('display and natural pixels', () => {
  it.each([
    [
      { width: 4000, height: 3000 },
      { width: 1800, height: 1000 },
      { width: 1291, height: 968 },
    ],
    [
      { width: 600, height: 400 },
      { width: 1800, height: 1000 },
      { width: 600, height: 400 },
    ],
    [
      { width: 1000, height: 4000 },
      { width: 1032, height: 1032 },
      { width: 250, height: 1000 },
    ],
  ])('%j in a wrapper of %j shows at %j', (natural, wrapper, shown) => {
    expect(displaySize(natural, wrapper)).toEqual(shown);
  });

  it('maps a pointer on a half-size canvas to twice its offset', () => {
    expect(naturalPoint({ x: 150, y: 90 }, { x: 100, y: 40 }, { width: 800, height: 600 }, { width: 400, height: 300 })).toEqual({
      x: 100,
      y: 100,
    });
  });
});
