// A picture codec for Node tests: data URLs stand for pixel buffers kept in a table, so
// a test can make a picture, run an action and read back exactly the pixels it landed.
import type { PixelBuffer } from '../model';
import type { PictureIO } from './pictureIO';

export function createFakePictureIO() {
  const pictures = new Map<string, PixelBuffer>();
  let made = 0;
  const copy = (p: PixelBuffer): PixelBuffer => ({ data: new Uint8ClampedArray(p.data), width: p.width, height: p.height });
  const add = (p: PixelBuffer) => {
    const url = `data:image/png;base64,PIC${++made}`;
    pictures.set(url, copy(p));
    return url;
  };
  /** Decodes wait for this gate when a test holds it closed. */
  let gate: Promise<void> = Promise.resolve();
  const io: PictureIO = {
    async decode(url) {
      await gate;
      const p = pictures.get(url);
      if (!p) throw new Error('Failed to load image');
      return copy(p);
    },
    encode: add,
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
    /** A picture of one colour, registered under a data URL of its own. */
    solid(width: number, height: number, rgba: [number, number, number, number] = [100, 150, 200, 255]) {
      const data = new Uint8ClampedArray(width * height * 4);
      for (let i = 0; i < data.length; i += 4) data.set(rgba, i);
      return add({ data, width, height });
    },
    /** Registers the pixels a server answer (base64 text) stands for. */
    answer(base64: string, p: PixelBuffer) {
      pictures.set(`data:image/png;base64,${base64}`, copy(p));
    },
    pixels: (url: string) => pictures.get(url)!,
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
