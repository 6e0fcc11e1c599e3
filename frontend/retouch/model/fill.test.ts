// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { floodFill, hexToRgba, magicWandSelect } from './fill';
import type { MaskSelection } from './selection';
import { pixelAt, pixels, solid } from './testSupport/pixelFixtures';

const W = [255, 255, 255, 255];
const K = [0, 0, 0, 255];

/** A picture from rows of "#" (black) and "." (white). */
const picture = (...rows: string[]) =>
  pixels(
    rows[0].length,
    rows.length,
    rows.flatMap((row) => [...row].map((c) => (c === '#' ? K : W))),
  );
/** Which pixels carry the fill colour red, as rows of "x" and ".". */
const filled = (image: ReturnType<typeof picture>) =>
  Array.from({ length: image.height }, (_, y) =>
    Array.from({ length: image.width }, (_, x) => (pixelAt(image, x, y)[0] === 255 && pixelAt(image, x, y)[1] === 0 ? 'x' : '.')).join(''),
  );
const rows = (mask: Uint8Array, width: number) =>
  Array.from({ length: mask.length / width }, (_, y) =>
    Array.from(mask.slice(y * width, (y + 1) * width))
      .map((v) => (v ? 'x' : '.'))
      .join(''),
  );

describe('hexToRgba', () => {
  it.each([
    ['#ff8000', 100, [255, 128, 0, 255]],
    ['#0a0B0c', 30, [10, 11, 12, 77]],
    ['#000000', 0, [0, 0, 0, 0]],
  ])('%s at %d percent is %j', (hex, opacity, rgba) => {
    expect(hexToRgba(hex, opacity)).toEqual(rgba);
  });
});

describe('flood fill', () => {
  it('with tolerance 0 fills a single-colour picture entirely', () => {
    const image = floodFill(solid(5, 4, [10, 20, 30, 255]), 2, 1, '#ff0000', 100, 0);
    expect(filled(image)).toEqual(['xxxxx', 'xxxxx', 'xxxxx', 'xxxxx']);
  });

  it('is 4-connected: a diagonal neighbour stays', () => {
    const image = floodFill(picture('..#', '.#.', '#..'), 0, 0, '#ff0000', 100, 0);
    expect(filled(image)).toEqual(['xx.', 'x..', '...']);
  });

  it('follows a one-pixel snake through every bend without recursion', () => {
    const width = 401;
    const snake = Array.from({ length: 301 }, (_, y) =>
      y % 2 === 0 ? '.'.repeat(width) : y % 4 === 1 ? '#'.repeat(width - 1) + '.' : '.' + '#'.repeat(width - 1),
    );
    const image = floodFill(picture(...snake), 0, 0, '#ff0000', 100, 0);
    expect(filled(image).every((row, y) => row === snake[y].replace(/\./g, 'x').replace(/#/g, '.'))).toBe(true);
  });

  it('compares with the seed colour, never with filled pixels, alpha included', () => {
    // 0 → 20 → 40: with tolerance 25 only the first step is like the seed.
    const image = pixels(4, 1, [
      [0, 0, 0, 255],
      [20, 20, 20, 255],
      [40, 40, 40, 255],
      [0, 0, 0, 200],
    ]);
    floodFill(image, 0, 0, '#ff0000', 100, 25);
    expect([0, 1, 2, 3].map((x) => pixelAt(image, x, 0))).toEqual([
      [255, 0, 0, 255],
      [255, 0, 0, 255],
      [40, 40, 40, 255],
      [0, 0, 0, 200],
    ]);
  });

  it('replaces alpha with the opacity, and leaves a pixel already of the fill colour unchanged', () => {
    const image = floodFill(solid(2, 1, [0, 0, 0, 255]), 0, 0, '#ff0000', 30, 0);
    expect(pixelAt(image, 1, 0)).toEqual([255, 0, 0, 77]);
    const same = solid(2, 1, [255, 0, 0, 255]);
    const before = same.data.slice();
    expect(floodFill(same, 1, 0, '#ff0000', 100, 255).data).toEqual(before);
  });

  it('a point off the picture changes nothing', () => {
    const image = solid(2, 2, K);
    expect(filled(floodFill(image, 2, 0, '#ff0000', 100, 0))).toEqual(['..', '..']);
  });
});

describe('magic wand', () => {
  const board = picture('##..#', '##..#', '.....');
  const previous: MaskSelection = { type: 'mask', data: Uint8Array.from([0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1]), w: 5, h: 3 };

  it.each([
    ['contiguous', true, null, 'replace', ['xx...', 'xx...', '.....']],
    ['not contiguous', false, null, 'replace', ['xx..x', 'xx..x', '.....']],
    ['adding to a previous mask', true, previous, 'add', ['xx..x', 'xx..x', 'xxxxx']],
    ['subtracting from it', false, previous, 'subtract', ['.....', '.....', 'xxxxx']],
    ['replacing it', true, previous, 'replace', ['xx...', 'xx...', '.....']],
  ] as const)('%s', (_name, contiguous, prev, mode, expected) => {
    expect(rows(magicWandSelect(board, 0, 0, 10, contiguous, prev, mode), 5)).toEqual(expected);
  });

  it('combines a smaller previous mask by scaling it to the picture first', () => {
    const half: MaskSelection = { type: 'mask', data: Uint8Array.from([0, 1]), w: 2, h: 1 };
    const mask = magicWandSelect(picture('#...', '#...'), 0, 0, 0, true, half, 'add');
    expect(rows(mask, 4)).toEqual(['x.xx', 'x.xx']);
  });
});
