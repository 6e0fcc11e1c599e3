// Reader of .cube colour look-up tables (3-D section only).

export interface ParsedCubeLut {
  /** Empty when the file has none. */
  title: string;
  /** Edge length N of the cube. */
  size: number;
  /** N³ RGB triples in file order: red index fastest, then green, then blue. */
  table: Float32Array;
}

export const MIN_CUBE_SIZE = 2;
export const MAX_CUBE_SIZE = 256;

export const MISSING_SIZE = 'Missing LUT_3D_SIZE in .cube file';

// Plain decimal numbers only: "0x1f", "Infinity" or "1e999" are not table values.
const DECIMAL = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

function decimal(token: string): number {
  if (!DECIMAL.test(token)) return NaN;
  return Number(token);
}

function unquote(text: string): string {
  let t = text;
  if (t.startsWith('"') || t.startsWith("'")) t = t.slice(1);
  if (t.endsWith('"') || t.endsWith("'")) t = t.slice(0, -1);
  return t;
}

/**
 * Reads a .cube file. DOMAIN_MIN and DOMAIN_MAX are ignored: the input domain is
 * always 0..1. Throws with a message fit for the user when the file cannot be used.
 */
export function parseCubeLut(text: string): ParsedCubeLut {
  let title = '';
  let sizeToken: string | undefined;
  let oneDimensional = false;
  let values = new Float32Array(3 * 4096);
  let count = 0;
  // Once the size is known, reading stops at its N³ rows: what follows is never parsed.
  let wanted = Infinity;

  for (let at = 0; at < text.length && count < wanted * 3;) {
    const end = text.indexOf('\n', at);
    const line = text.slice(at, end < 0 ? text.length : end).trim();
    at = end < 0 ? text.length : end + 1;
    if (line === '' || line.startsWith('#')) continue;
    if (line.startsWith('TITLE')) {
      title = unquote(line.slice(5).trim());
      continue;
    }
    if (line.startsWith('LUT_3D_SIZE')) {
      sizeToken = line.split(/\s+/)[1] ?? '';
      const size = sizeOf(sizeToken);
      if (!Number.isNaN(size)) wanted = size * size * size;
      continue;
    }
    if (line.startsWith('LUT_1D_SIZE')) {
      oneDimensional = true;
      continue;
    }
    const tokens = line.split(/\s+/);
    if (tokens.length < 3) continue;
    // Keyword lines (LUT_3D_INPUT_RANGE 0 1, DOMAIN_MIN 0 0 0, ...) are not rows.
    const r = decimal(tokens[0]);
    const g = decimal(tokens[1]);
    const b = decimal(tokens[2]);
    if (Number.isNaN(r) || Number.isNaN(g) || Number.isNaN(b)) continue;
    // A number too large for the table's floats would turn into Infinity.
    const tooLarge = [r, g, b].find((v) => !Number.isFinite(Math.fround(v)));
    if (tooLarge !== undefined) throw new Error(`The .cube table has a value out of range: ${tooLarge}`);
    if (count + 3 > values.length) {
      if (values.length >= MAX_CUBE_SIZE ** 3 * 3) continue;
      const grown = new Float32Array(values.length * 2);
      grown.set(values);
      values = grown;
    }
    values[count] = r;
    values[count + 1] = g;
    values[count + 2] = b;
    count += 3;
  }

  if (oneDimensional) throw new Error('1-D look-up tables (LUT_1D_SIZE) are not supported in .cube files');
  if (sizeToken === undefined) throw new Error(MISSING_SIZE);
  const size = sizeOf(sizeToken);
  if (Number.isNaN(size)) {
    throw new Error(`LUT_3D_SIZE must be a whole number from ${MIN_CUBE_SIZE} to ${MAX_CUBE_SIZE}, not "${sizeToken}"`);
  }
  const needed = size * size * size;
  const rows = count / 3;
  if (rows < needed) {
    throw new Error(`The .cube table has ${rows} rows; LUT_3D_SIZE ${size} needs ${needed}`);
  }
  return { title, size, table: values.slice(0, needed * 3) };
}

/** The edge length a LUT_3D_SIZE token names, or NaN outside the sizes we read. */
function sizeOf(token: string): number {
  const size = /^\d+$/.test(token) ? parseInt(token, 10) : NaN;
  return size >= MIN_CUBE_SIZE && size <= MAX_CUBE_SIZE ? size : NaN;
}
