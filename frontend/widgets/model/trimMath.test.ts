import { describe, expect, it } from 'vitest';
import {
  clampEnd,
  clampStart,
  formatTenths,
  initialSelection,
  parseTimeInput,
  pointerToSeconds,
  selectionLongEnough,
  trimBounds,
} from './trimMath';

describe('parseTimeInput', () => {
  it.each([
    ['12.5', 12.5],
    ['12.5s', 12.5],
    [' 12.5 ', 12.5],
    ['1:30', 90],
    ['1:30s', 90],
    ['2:05.5', 125.5],
    ['-3', -3],
    ['12.5S', 12.5],
    ['1:2:3', null],
    [':30', null],
    ['1:', null],
    ['', null],
    ['abc', null],
  ])('%j -> %j', (text, expected) => {
    expect(parseTimeInput(text)).toBe(expected);
  });
});

describe('trim selection in whole tenths', () => {
  type Case = {
    name: string;
    duration: number;
    maxClip?: number;
    min?: number;
    start?: number;
    end?: number;
    set: 'start' | 'end';
    value: number;
    expected: [string, string];
    valid: boolean;
  };
  const cases: Case[] = [
    {
      name: 'legal 1.1..4.1 with minimum 3',
      duration: 10,
      start: 0,
      end: 4.1,
      set: 'start',
      value: 1.1,
      expected: ['1.1', '4.1'],
      valid: true,
    },
    { name: 'end typed 2 from start 0 gives the minimum', duration: 20, set: 'end', value: 2, expected: ['0.0', '3.0'], valid: true },
    { name: 'start typed 100 stops at end - minimum', duration: 20, set: 'start', value: 100, expected: ['17.0', '20.0'], valid: true },
    {
      name: 'start dragged far right on a 20.06 s video keeps 3 s',
      duration: 20.06,
      set: 'start',
      value: 20.06,
      expected: ['17.0', '20.0'],
      valid: true,
    },
    { name: 'end typed 100 never passes a 12.37 s video', duration: 12.37, set: 'end', value: 100, expected: ['0.0', '12.3'], valid: true },
    { name: 'start left of zero', duration: 20, set: 'start', value: -4, expected: ['0.0', '20.0'], valid: true },
    {
      name: 'short video: start stays at 0, taken whole',
      duration: 2,
      set: 'start',
      value: -1,
      expected: ['0.0', '2.0'],
      valid: true,
    },
    { name: 'short video: end cannot grow past the span', duration: 2, set: 'end', value: 9, expected: ['0.0', '2.0'], valid: true },
    { name: 'a video of no length is never valid', duration: 0, set: 'end', value: 9, expected: ['0.0', '0.0'], valid: false },
    {
      name: '0.4..1.4 with minimum 1',
      duration: 10,
      min: 1,
      start: 0,
      end: 1.4,
      set: 'start',
      value: 0.4,
      expected: ['0.4', '1.4'],
      valid: true,
    },
    { name: 'maxClip limits the span', duration: 90, maxClip: 60, set: 'end', value: 75, expected: ['0.0', '60.0'], valid: true },
  ];
  it.each(cases)('$name', (c) => {
    const bounds = trimBounds(c.duration, c.maxClip ?? 60, c.min ?? 3);
    let sel = initialSelection(bounds);
    if (c.end !== undefined) sel = { ...sel, endT: Math.round(c.end * 10) };
    if (c.start !== undefined) sel = { ...sel, startT: Math.round(c.start * 10) };
    sel = c.set === 'start' ? clampStart(c.value, sel, bounds) : clampEnd(c.value, sel, bounds);
    expect([formatTenths(sel.startT), formatTenths(sel.endT)]).toEqual(c.expected);
    expect(selectionLongEnough(sel, bounds)).toBe(c.valid);
  });

  it('every start on the 0.1 grid with end = start + minimum is accepted', () => {
    for (const min of [1, 3]) {
      const bounds = trimBounds(30, 60, min);
      for (let s = 0; s <= 200; s++) {
        const sel = clampStart(s / 10, clampEnd(s / 10 + min, { startT: s, endT: bounds.spanT }, bounds), bounds);
        expect(selectionLongEnough(sel, bounds), `start ${s / 10}, min ${min}`).toBe(true);
      }
    }
  });

  it('opens on 0 and the span; a 90 s video with maxClip 60 ends at 60.0', () => {
    const b = trimBounds(90, 60, 3);
    expect(initialSelection(b)).toEqual({ startT: 0, endT: 600 });
    expect(trimBounds(0, 60, 3).spanT).toBe(0);
    expect(trimBounds(Number.NaN, 60, 3).spanT).toBe(0);
  });

  it.each([
    [-50, 0],
    [100, 0],
    [200, 5],
    [300, 10],
    [900, 10],
  ])('pointer x %d on a 200 px timeline at 100 px of a 10 s span -> %d s', (x, seconds) => {
    expect(pointerToSeconds(x, 100, 200, trimBounds(10, 60, 3))).toBeCloseTo(seconds);
  });
});
