// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { pngBytes } from '../test/pictureFiles';
import { checkPictureFile, pictureFormatOf, pictureRefusal } from './pictureFile';

const bytes = (...parts: (string | number[])[]) =>
  Uint8Array.from(parts.flatMap((p) => (typeof p === 'string' ? [...p].map((c) => c.charCodeAt(0)) : p)));

describe('the picture check', () => {
  it.each([
    ['png', pngBytes(), 'png'],
    ['jpeg', bytes([0xff, 0xd8, 0xff, 0xe0]), 'jpeg'],
    ['gif87a', bytes('GIF87a'), 'gif'],
    ['gif89a', bytes('GIF89a'), 'gif'],
    ['webp', bytes('RIFF', [1, 2, 3, 4], 'WEBPVP8 '), 'webp'],
    ['text', bytes('just some notes'), null],
    ['a RIFF that is a wave', bytes('RIFF', [1, 2, 3, 4], 'WAVEfmt '), null],
    ['a PNG signature cut short', pngBytes().slice(0, 5), null],
    ['nothing', bytes(), null],
  ])('%s reads as %s', (_n, head, format) => {
    expect(pictureFormatOf(head)).toBe(format);
  });

  it('names the file in the words the server uses, and passes a picture', async () => {
    const notes = new File(['not a picture'], 'notes.png', { type: 'image/png' });
    await expect(checkPictureFile(notes)).rejects.toThrow('notes.png is not a picture the studio reads: PNG, JPEG, GIF or WebP');
    expect(await pictureRefusal(new Blob(['x']))).toBe('The file is not a picture the studio reads: PNG, JPEG, GIF or WebP');
    expect(await pictureRefusal(new File([pngBytes()], 'dot.png'))).toBeNull();
  });
});
