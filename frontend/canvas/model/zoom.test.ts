import { describe, expect, it } from 'vitest';
import { dividerPercent, dragPan, fitState, wheelZoom, zoomCursor, type ZoomState } from './zoom';

const up = -100;
const down = 100;

function notches(state: ZoomState, deltas: number[], x = 120, y = 80): ZoomState {
  return deltas.reduce((s, d) => wheelZoom(s, d, x - s.panX, y - s.panY), state);
}

describe('wheel zoom', () => {
  it('caps at 10 rather than overshooting', () => {
    expect(wheelZoom({ zoom: 9.5, panX: 0, panY: 0 }, up, 0, 0).zoom).toBe(10);
  });

  it('one notch down from 1.15 is the fit state with no pan', () => {
    expect(wheelZoom({ zoom: 1.15, panX: -40, panY: -12 }, down, 50, 50)).toEqual(fitState);
  });

  it('scrolling down at fit stays at fit', () => {
    expect(wheelZoom(fitState, down, 10, 10)).toEqual(fitState);
  });

  it.each([1, 2, 5, 7, 12, 16, 20])('%i notches in then as many out returns exactly to fit', (n) => {
    const zoomed = notches(fitState, Array(n).fill(up));
    expect(zoomed.zoom).toBeGreaterThan(1);
    const back = notches(zoomed, Array(n).fill(down));
    expect(back).toEqual(fitState);
    expect(zoomCursor(back, false)).toBe('default');
  });

  it('keeps the content point under the pointer where it was', () => {
    // The pointer stands at screen point (300, 200) relative to the container.
    let s: ZoomState = fitState;
    for (const d of [up, up, up, down, up]) {
      const before = { u: (300 - s.panX) / s.zoom, v: (200 - s.panY) / s.zoom };
      s = wheelZoom(s, d, 300 - s.panX, 200 - s.panY);
      expect(s.panX + before.u * s.zoom).toBeCloseTo(300, 9);
      expect(s.panY + before.v * s.zoom).toBeCloseTo(200, 9);
    }
  });
});

describe('middle-button pan', () => {
  it('does not move an unzoomed picture', () => {
    expect(dragPan(fitState, 30, -20)).toBe(fitState);
  });

  it('moves a zoomed picture by the pointer delta', () => {
    expect(dragPan({ zoom: 2, panX: -10, panY: 5 }, 30, -20)).toEqual({ zoom: 2, panX: 20, panY: -15 });
  });

  it.each([
    [fitState, false, 'default'],
    [fitState, true, 'grabbing'],
    [{ zoom: 1.3, panX: 0, panY: 0 }, false, 'grab'],
  ])('cursor of %j while dragging %s is %s', (state, dragging, cursor) => {
    expect(zoomCursor(state, dragging)).toBe(cursor);
  });
});

describe('comparison divider', () => {
  it.each([
    [150, 100, 200, 25],
    [50, 100, 200, 0],
    [400, 100, 200, 100],
    [300, 100, 200, 100],
    [120, 100, 0, 50],
  ])('pointer %s over a box at %s, %s wide, gives %s %%', (x, left, width, pct) => {
    expect(dividerPercent(x, left, width)).toBe(pct);
  });
});
