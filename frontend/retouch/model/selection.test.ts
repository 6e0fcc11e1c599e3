// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  addSmartPoint,
  clearByMask,
  maskBoundingBox,
  maskFromRed,
  maskTint,
  parseAccentRgb,
  rectFromDrag,
  resampleMask,
  wandMode,
  type MaskSelection,
} from './selection';
import { pixelAt, pixels, solid } from './testSupport/pixelFixtures';

const mask = (w: number, h: number, bits: string): MaskSelection => ({
  type: 'mask',
  data: Uint8Array.from([...bits].map(Number)),
  w,
  h,
});

describe('rectangle drags', () => {
  it.each([
    [
      { x: 10.4, y: 20 },
      { x: 3, y: 30.6 },
      { type: 'rect', x: 3, y: 20, w: 7, h: 11 },
    ],
    [{ x: 0, y: 0 }, { x: 2, y: 50 }, null],
    [{ x: 0, y: 0 }, { x: 50, y: -2 }, null],
  ])('from %j to %j selects %j', (start, end, selection) => {
    expect(rectFromDrag(start, end)).toEqual(selection);
  });
});

describe('masks', () => {
  it('reads a smart-selection PNG as selected where red exceeds 127', () => {
    const png = pixels(3, 1, [
      [128, 0, 0, 255],
      [127, 255, 255, 255],
      [255, 0, 0, 0],
    ]);
    expect(Array.from(maskFromRed(png).data)).toEqual([1, 0, 1]);
  });

  it('resamples a mask of another size onto the picture', () => {
    expect(resampleMask(mask(2, 1, '01'), { width: 4, height: 2 })).toEqual(mask(4, 2, '00110011'));
    expect(resampleMask(mask(4, 2, '00110011'), { width: 2, height: 1 })).toEqual(mask(2, 1, '01'));
  });

  it.each([
    [
      'delete clears the selected pixels',
      1,
      [
        [0, 0, 0, 0],
        [9, 9, 9, 255],
      ],
    ],
    [
      'copy clears the others',
      0,
      [
        [9, 9, 9, 255],
        [0, 0, 0, 0],
      ],
    ],
  ] as const)('%s', (_name, where, expected) => {
    const image = clearByMask(solid(2, 1, [9, 9, 9, 255]), mask(2, 1, '10'), where);
    expect([pixelAt(image, 0, 0), pixelAt(image, 1, 0)]).toEqual(expected);
  });

  it('a mask half the size of the picture still deletes the region it covers', () => {
    const image = clearByMask(solid(4, 2, [9, 9, 9, 255]), mask(2, 1, '01'), 1);
    expect([pixelAt(image, 1, 1)[3], pixelAt(image, 2, 1)[3], pixelAt(image, 3, 0)[3]]).toEqual([255, 0, 0]);
  });

  it('tints selected pixels in the accent colour at alpha 160', () => {
    expect(Array.from(maskTint(mask(2, 1, '01'), [1, 2, 3]))).toEqual([0, 0, 0, 0, 1, 2, 3, 160]);
  });
});

describe('edit mask bounding box', () => {
  const painted = (W: number, H: number, x0: number, y0: number, x1: number, y1: number) => {
    const image = solid(W, H, [0, 0, 0, 0]);
    for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) image.data[(y * W + x) * 4 + 3] = 255;
    return image;
  };

  it('samples every fourth pixel and converts to display pixels', () => {
    // Painted 10..30 × 6..21 on 100×80 shown at 50×40: samples 12..28 × 8..20.
    expect(maskBoundingBox(painted(100, 80, 10, 6, 30, 21), { width: 50, height: 40 })).toEqual({ x: 6, y: 4, w: 8, h: 6 });
  });

  it('is null when every painted pixel was restored, or only faint alpha is left', () => {
    expect(maskBoundingBox(solid(16, 16, [0, 0, 0, 0]), { width: 16, height: 16 })).toBeNull();
    expect(maskBoundingBox(solid(16, 16, [255, 0, 0, 10]), { width: 16, height: 16 })).toBeNull();
  });
});

describe('accent colour', () => {
  it.each([
    ['10, 20, 30', [10, 20, 30]],
    [' 255,0,7 ', [255, 0, 7]],
    ['', [106, 175, 130]],
    ['1, 2', [106, 175, 130]],
    ['300, 0, 0', [106, 175, 130]],
    ['a, b, c', [106, 175, 130]],
  ])('"%s" gives %j', (text, rgb) => {
    expect(parseAccentRgb(text)).toEqual(rgb);
  });
});

describe('smart selection clicks', () => {
  const plain = { shiftKey: false, altKey: false };
  // Two pictures of the same size: only identity tells them apart.
  const A = { width: 4, height: 4 };
  const B = { width: 4, height: 4 };
  it('a plain click starts anew, Shift adds, Alt adds a point to leave out', () => {
    let s = addSmartPoint(null, { x: 10.4, y: 20.6 }, plain, A);
    s = addSmartPoint(s, { x: 30, y: 40 }, { shiftKey: true, altKey: false }, A);
    s = addSmartPoint(s, { x: 50, y: 60 }, { shiftKey: false, altKey: true }, A);
    expect(s).toEqual({
      image: A,
      points: [
        [10, 21],
        [30, 40],
        [50, 60],
      ],
      labels: [1, 1, 0],
    });
    expect(addSmartPoint(s, { x: 1, y: 2 }, plain, A)).toEqual({ image: A, points: [[1, 2]], labels: [1] });
  });

  it("Shift on another image does not add to the old image's points", () => {
    const old = addSmartPoint(null, { x: 1, y: 1 }, plain, A);
    expect(addSmartPoint(old, { x: 5, y: 5 }, { shiftKey: true, altKey: false }, B).points).toEqual([[5, 5]]);
  });

  it.each([
    [{ shiftKey: true, altKey: false }, 'add'],
    [{ shiftKey: false, altKey: true }, 'subtract'],
    [{ shiftKey: false, altKey: false }, 'replace'],
  ])('wand with %j is %s', (mods, mode) => {
    expect(wandMode(mods)).toBe(mode);
  });
});
