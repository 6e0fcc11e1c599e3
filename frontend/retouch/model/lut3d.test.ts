// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { parseCubeLut } from './cube';
import { applyLut3D } from './lut3d';
import { cubeText, latticeTable } from './testSupport/cubeFixtures';

const run = (text: string, ...rgba: number[][]) => Array.from(applyLut3D(new Uint8ClampedArray(rgba.flat()), parseCubeLut(text)));

// Corner (r, g, b) of the unit cube holds (r·g·b, r·g, (r+g+b)/3): a multilinear
// function, which trilinear interpolation reproduces exactly and other kinds do not.
const MULTILINEAR = cubeText(latticeTable(2, (r, g, b) => [r * g * b, r * g, (r + g + b) / 3]));

describe('applyLut3D', () => {
  it.each([
    [
      [255, 128, 64],
      [32, 128, 149],
    ],
    [
      [128, 128, 128],
      [32, 64, 128],
    ],
    [
      [10, 200, 30],
      [1, 8, 80],
    ],
    [
      [0, 0, 0],
      [0, 0, 0],
    ],
    [
      [255, 255, 255],
      [255, 255, 255],
    ],
  ])('the multilinear table maps %j to %j', (rgb, expected) => {
    expect(run(MULTILINEAR, [...rgb, 77])).toEqual([...expected, 77]);
  });

  it('the identity table of size 2 leaves every pixel as it was, alpha included', () => {
    const identity = cubeText(latticeTable(2, (r, g, b) => [r, g, b]));
    const pixels = Array.from({ length: 256 }, (_, v) => [v, 255 - v, (v * 7) % 256, v]);
    expect(run(identity, ...pixels)).toEqual(pixels.flat());
  });

  it('reads the table with red changing fastest', () => {
    const asymmetric = cubeText(latticeTable(3, (r, g, b) => [r, g / 2, b / 4]));
    expect(run(asymmetric, [255, 255, 255, 255], [0, 255, 0, 255])).toEqual([255, 128, 64, 255, 0, 128, 0, 255]);
  });

  it('255 takes the last lattice entry with no fraction, and values outside 0..1 are clamped', () => {
    // Only the last entry on the red axis is out of range; 254 still blends towards it.
    const steep = cubeText(latticeTable(3, (r) => [r === 1 ? 3 : r, r === 1 ? -2 : 0, 0.5]));
    expect(run(steep, [255, 0, 0, 255], [254, 0, 0, 255], [0, 0, 0, 255])).toEqual([255, 0, 128, 255, 255, 0, 128, 255, 0, 0, 128, 255]);
  });

  it('rounds halves up and keeps the table in 32-bit floats', () => {
    // 0.7 is 0.69999999 as a 32-bit float: 178.4999 rounds down.
    const constant = cubeText(latticeTable(2, () => [0.5, 0.7, 0.002]));
    expect(run(constant, [3, 4, 5, 255])).toEqual([128, 178, 1, 255]);
  });
});
