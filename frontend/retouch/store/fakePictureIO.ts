// A picture codec for Node tests: pictures are plain objects whose pixels are kept in a
// table, and a picture's "PNG" is its name, so a test can make a picture, run an action
// and read back exactly the pixels it landed or the bytes it sent.
import { base64Part } from '../../shell/media';
import type { Picture, PixelBuffer } from '../model';
import type { PictureIO } from './pictureIO';

export function createFakePictureIO() {
  const pixelsOf = new Map<Picture, PixelBuffer>();
  const byName = new Map<string, Picture>();
  const nameOf = new Map<Picture, string>();
  let made = 0;
  const copy = (p: PixelBuffer): PixelBuffer => ({ data: new Uint8ClampedArray(p.data), width: p.width, height: p.height });
  const add = (p: PixelBuffer, name = `PIC${++made}`) => {
    // The name makes two pictures of one size unequal in a test's comparisons.
    const picture = { width: p.width, height: p.height, name } as Picture;
    pixelsOf.set(picture, copy(p));
    byName.set(name, picture);
    nameOf.set(picture, name);
    return picture;
  };
  /** The picture of a name, a 1×1 one made on first use unless `answer` gave its pixels. */
  const named = (name: string) => byName.get(name) ?? add({ data: new Uint8ClampedArray(4), width: 1, height: 1 }, name);
  /** Reads wait for this gate when a test holds it closed. */
  let gate: Promise<void> = Promise.resolve();
  const io: PictureIO = {
    async fromBase64(base64) {
      await gate;
      return named(base64);
    },
    fromPixels: async (p) => add(p),
    async pixels(picture) {
      await gate;
      const p = pixelsOf.get(picture);
      if (!p) throw new Error('Failed to load image');
      return copy(p);
    },
    toBase64: async (picture) => nameOf.get(picture) ?? 'UNKNOWN',
    filtered: (image) => image,
    scaled: (image, width, height) => ({ data: new Uint8ClampedArray(width * height * 4).fill(image.data[0]), width, height }),
    drawInto(base, over, rect) {
      for (let y = Math.round(rect.y); y < Math.round(rect.y + rect.h); y++)
        for (let x = Math.round(rect.x); x < Math.round(rect.x + rect.w); x++)
          if (x >= 0 && y >= 0 && x < base.width && y < base.height) base.data.set(over.data.subarray(0, 4), (y * base.width + x) * 4);
      return base;
    },
    blur: (layer) => layer.data,
  };
  return {
    io,
    named,
    /** A picture of one colour. */
    solid(width: number, height: number, rgba: [number, number, number, number] = [100, 150, 200, 255]) {
      const data = new Uint8ClampedArray(width * height * 4);
      for (let i = 0; i < data.length; i += 4) data.set(rgba, i);
      return add({ data, width, height });
    },
    /** Registers the pixels a server answer (base64 text) stands for. */
    answer: (base64: string, p: PixelBuffer) => add(p, base64),
    /** The pixels of a picture, or of a data URL the store made of one. */
    pixels: (picture: Picture | string) => pixelsOf.get(typeof picture === 'string' ? named(base64Part(picture)) : picture)!,
    hold() {
      let open!: () => void;
      gate = new Promise((done) => (open = done));
      return () => {
        open();
        gate = Promise.resolve();
      };
    },
  };
}
