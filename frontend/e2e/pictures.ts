// Pixels out of the page as ONE encoded picture: the page encodes its canvas or picture as a
// PNG, one string crosses the protocol, and Node decodes and compares it here. Reading pixel
// values one by one through the protocol takes tens of seconds a read on a loaded machine.
import { inflateSync } from 'node:zlib';
import type { Locator } from 'playwright-core';

export interface Pixels {
  width: number;
  height: number;
  /** RGBA, 4 bytes a pixel, rows top to bottom, as `getImageData` gives them. */
  data: Uint8Array;
}

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
/** Samples a pixel for each colour type this reader takes (8 bits a sample). */
const CHANNELS: Record<number, number> = { 0: 1, 2: 3, 4: 2, 6: 4 };

function paeth(a: number, b: number, c: number): number {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

/** Undoes the per-row filters in place; `raw` holds one filter byte before each row. */
function unfilter(raw: Buffer, height: number, stride: number, bpp: number): Uint8Array {
  const out = new Uint8Array(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = y * (stride + 1) + 1;
    const row = y * stride;
    const up = row - stride;
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? out[row + x - bpp] : 0;
      const b = y > 0 ? out[up + x] : 0;
      const c = x >= bpp && y > 0 ? out[up + x - bpp] : 0;
      const value = raw[src + x];
      switch (filter) {
        case 0:
          out[row + x] = value;
          break;
        case 1:
          out[row + x] = value + a;
          break;
        case 2:
          out[row + x] = value + b;
          break;
        case 3:
          out[row + x] = value + ((a + b) >> 1);
          break;
        case 4:
          out[row + x] = value + paeth(a, b, c);
          break;
        default:
          throw new Error(`PNG row ${y} has an unknown filter ${filter}`);
      }
    }
  }
  return out;
}

/** Decodes an 8-bit, non-interlaced grey, grey+alpha, RGB or RGBA PNG into RGBA pixels. */
export function decodePng(png: Uint8Array): Pixels {
  const bytes = Buffer.from(png.buffer, png.byteOffset, png.byteLength);
  if (!bytes.subarray(0, 8).equals(SIGNATURE)) throw new Error('not a PNG');
  let width = 0;
  let height = 0;
  let channels = 0;
  const compressed: Buffer[] = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      channels = CHANNELS[colour] ?? 0;
      if (depth !== 8 || !channels || interlace !== 0) {
        throw new Error(`PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}: not read here`);
      }
    } else if (type === 'IDAT') {
      compressed.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const samples = unfilter(inflateSync(Buffer.concat(compressed)), height, width * channels, channels);
  if (channels === 4) return { width, height, data: samples };
  const data = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    const s = i * channels;
    const grey = channels <= 2;
    data[i * 4] = samples[s];
    data[i * 4 + 1] = grey ? samples[s] : samples[s + 1];
    data[i * 4 + 2] = grey ? samples[s] : samples[s + 2];
    data[i * 4 + 3] = channels === 2 ? samples[s + 1] : channels === 4 ? samples[s + 3] : 255;
  }
  return { width, height, data };
}

/** The pixels of a PNG data: URL. */
export function dataUrlPixels(url: string): Pixels {
  const comma = url.indexOf(',');
  if (!url.startsWith('data:image/png;base64,') || comma < 0) throw new Error(`not a PNG data URL: ${url.slice(0, 40)}`);
  return decodePng(Buffer.from(url.slice(comma + 1), 'base64'));
}

/**
 * The pixels a canvas holds, or those of a picture (`<img>`) at its natural size, read in one
 * encoded PNG. A picture is drawn on a scratch canvas first, so it must be same-origin.
 */
export async function readPixels(element: Locator): Promise<Pixels> {
  const url = await element.evaluate((el: HTMLCanvasElement | HTMLImageElement) => {
    if (el instanceof HTMLCanvasElement) return el.toDataURL('image/png');
    const scratch = document.createElement('canvas');
    scratch.width = el.naturalWidth;
    scratch.height = el.naturalHeight;
    scratch.getContext('2d')!.drawImage(el, 0, 0);
    return scratch.toDataURL('image/png');
  });
  return dataUrlPixels(url);
}

/** One pixel's RGBA. */
export function pixelAt({ width, data }: Pixels, x: number, y: number): [number, number, number, number] {
  const i = (y * width + x) * 4;
  return [data[i], data[i + 1], data[i + 2], data[i + 3]];
}

/** How many bytes differ between two pictures of the same size (every byte if the sizes differ). */
export function differingValues(a: Pixels, b: Pixels | Uint8Array | Uint8ClampedArray): number {
  const other = 'data' in b ? b.data : b;
  if (other.length !== a.data.length) return Math.max(other.length, a.data.length);
  let count = 0;
  for (let i = 0; i < other.length; i++) if (other[i] !== a.data[i]) count++;
  return count;
}
