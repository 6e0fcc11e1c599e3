// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { MISSING_SIZE, parseCubeLut } from './cube';

const IDENTITY_2 = ['0 0 0', '1 0 0', '0 1 0', '1 1 0', '0 0 1', '1 0 1', '0 1 1', '1 1 1'];
const identity = (...lines: string[]) => [...lines, ...IDENTITY_2].join('\n');
const rows = (lut: { table: Float32Array }) => Array.from(lut.table);

describe('.cube reader', () => {
  it.each([
    ['plain identity', identity('LUT_3D_SIZE 2')],
    ['comments and blank lines', identity('# made by hand', '', 'LUT_3D_SIZE 2', '   ', '# end')],
    ['CRLF line ends', identity('LUT_3D_SIZE 2').replace(/\n/g, '\r\n') + '\r\n'],
    ['DOMAIN lines with three values', identity('LUT_3D_SIZE 2', 'DOMAIN_MIN 0 0 0', 'DOMAIN_MAX 1 1 1')],
    ['keyword lines of three tokens', identity('LUT_3D_INPUT_RANGE 0 1', 'LUT_3D_SIZE 2', 'SOMETHING_NEW a b c')],
    ['the size after the rows', [...IDENTITY_2, 'LUT_3D_SIZE 2'].join('\n')],
    ['extra tokens and tabs', identity('LUT_3D_SIZE\t2  # size').replace('1 1 1', '1\t1 1 0.5 extra')],
    ['short lines', identity('LUT_3D_SIZE 2', '0.5 0.5', '7')],
  ])('%s gives the eight identity rows', (_name, text) => {
    const lut = parseCubeLut(text);
    expect(lut.size).toBe(2);
    expect(rows(lut)).toEqual(IDENTITY_2.flatMap((l) => l.split(' ').map(Number)));
  });

  it('keyword lines between rows do not shift the rows after them', () => {
    const lines = ['LUT_3D_SIZE 2', ...IDENTITY_2];
    lines.splice(4, 0, 'LUT_3D_INPUT_RANGE 0 1', 'DOMAIN_MAX 2 2 2', '# half way');
    expect(rows(parseCubeLut(lines.join('\n'))).slice(9, 12)).toEqual([1, 1, 0]);
  });

  it('reads scientific notation and signs', () => {
    const text = identity('LUT_3D_SIZE 2').replace('1 1 1', '1.5E-1 -2.5e+0 +.25');
    expect(rows(parseCubeLut(text)).slice(21)).toEqual([Math.fround(0.15), -2.5, 0.25]);
  });

  it.each([
    ['double quotes', 'TITLE "Warm Fade"', 'Warm Fade'],
    ['single quotes', "TITLE 'Teal'", 'Teal'],
    ['no quotes', 'TITLE   Night  ', 'Night'],
    ['no title', '# none', ''],
  ])('title with %s', (_name, line, title) => {
    expect(parseCubeLut(identity(line, 'LUT_3D_SIZE 2')).title).toBe(title);
  });

  it('keeps only N³ rows of a longer table and never reads past them', () => {
    expect(parseCubeLut(identity('LUT_3D_SIZE 2', '0.3 0.3 0.3')).table).toHaveLength(24);
    // A bad value after the N³ rows is never parsed.
    expect(parseCubeLut(`${identity('LUT_3D_SIZE 2')}\n1e300 0 0`).table).toHaveLength(24);
  });

  it.each([
    ['no size', IDENTITY_2.join('\n'), MISSING_SIZE],
    ['a short table', identity('LUT_3D_SIZE 3'), 'The .cube table has 8 rows; LUT_3D_SIZE 3 needs 27'],
    ['a row lost to a bad number', identity('LUT_3D_SIZE 2').replace('1 1 1', '1 1 x'), 'has 7 rows'],
    ['size 1', identity('LUT_3D_SIZE 1'), 'LUT_3D_SIZE must be a whole number from 2 to 256, not "1"'],
    ['size 257', identity('LUT_3D_SIZE 257'), 'not "257"'],
    ['a fractional size', identity('LUT_3D_SIZE 2.5'), 'not "2.5"'],
    ['a size without a value', identity('LUT_3D_SIZE'), 'not ""'],
    ['a 1-D section', identity('LUT_1D_SIZE 2', '0 0 0', '1 1 1', 'LUT_3D_SIZE 2'), '1-D look-up tables'],
    ['a 1-D file', ['LUT_1D_SIZE 2', '0 0 0', '1 1 1'].join('\n'), '1-D look-up tables'],
    ['a value beyond the float range', identity('LUT_3D_SIZE 2').replace('0 0 0', '1e300 0 0'), 'value out of range: 1e+300'],
    ['an infinite value', identity('LUT_3D_SIZE 2').replace('0 0 0', '1e999 0 0'), 'value out of range: Infinity'],
  ])('refuses %s', (_name, text, message) => {
    expect(() => parseCubeLut(text)).toThrow(message);
  });
});
