// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createOverlayIds, fitInside, overlayNaturalRect, pastedOverlay, resizeOverlayBox } from './overlay';

describe('overlays', () => {
  it('two pastes in the same millisecond get different ids', () => {
    const nextId = createOverlayIds(() => 1700000000000);
    const a = pastedOverlay(nextId(), 'data:a');
    const b = pastedOverlay(nextId(), 'data:b');
    expect(a.id).not.toBe(b.id);
    expect(b).toMatchObject({ x: 50, y: 50, w: 200, h: 200, type: 'image' });
  });

  it.each([
    ['br', 40, -300, { x: 50, y: 50, w: 240, h: 30 }],
    ['tl', 20, 10, { x: 70, y: 60, w: 180, h: 190 }],
    ['tl', 500, 0, { x: 550, y: 50, w: 30, h: 200 }],
    ['tr', -10, -10, { x: 50, y: 40, w: 190, h: 210 }],
    ['bl', -5, 5, { x: 45, y: 50, w: 205, h: 205 }],
  ] as const)('corner %s moved by (%d, %d)', (corner, dx, dy, box) => {
    expect(resizeOverlayBox(corner, { x: 50, y: 50, w: 200, h: 200 }, dx, dy)).toEqual(box);
  });

  it('an overlay applied on a picture shown at half size lands at twice its coordinates, fitted and centred', () => {
    const natural = overlayNaturalRect({ x: 50, y: 50, w: 200, h: 200 }, 2, 2);
    expect(natural).toEqual({ x: 100, y: 100, w: 400, h: 400 });
    expect(fitInside({ width: 100, height: 50 }, natural)).toEqual({ x: 100, y: 200, w: 400, h: 200 });
    expect(fitInside({ width: 10, height: 40 }, natural)).toEqual({ x: 250, y: 100, w: 100, h: 400 });
  });
});
