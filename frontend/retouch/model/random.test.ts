// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { parkMillerRandom, randomSeed } from './random';

describe('parkMillerRandom', () => {
  it('follows the minimal-standard states from seed 42', () => {
    const rnd = parkMillerRandom(42);
    const states = Array.from({ length: 5 }, () => Math.round(rnd() * 2147483646 + 1));
    expect(states).toEqual([705894, 1126542223, 1579310009, 565444343, 807934826]);
  });

  it('reaches the published check value after 10,000 calls from seed 1', () => {
    const rnd = parkMillerRandom(1);
    let last = 0;
    for (let i = 0; i < 10_000; i++) last = rnd();
    expect(Math.round(last * 2147483646 + 1)).toBe(1043618065);
  });

  it('stays within [0, 1) and repeats for the same seed', () => {
    const a = parkMillerRandom(7);
    const b = parkMillerRandom(7);
    for (let i = 0; i < 1000; i++) {
      const v = a();
      expect(v).toBeGreaterThanOrEqual(0);
      expect(v).toBeLessThan(1);
      expect(b()).toBe(v);
    }
  });
});

describe('randomSeed', () => {
  it.each([
    [0, 0],
    [0.5, 1073741823],
    [1 - Number.EPSILON / 2, 2147483646],
  ])('maps %d to %d', (draw, seed) => {
    expect(randomSeed(() => draw)).toBe(seed);
  });
});
