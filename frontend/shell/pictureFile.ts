// Whether a file the user gives is a picture the studio reads, from its own bytes: the
// signature of PNG, JPEG, GIF or WebP, then a decode where the page can decode. Every
// place that takes a picture asks this first, so a wrong file is refused at once and in
// the server's words, before anything is uploaded, shown or kept.
import { PageRefusal } from './feedback';

export const PICTURE_FORMATS = 'PNG, JPEG, GIF or WebP';

export type PictureFormat = 'png' | 'jpeg' | 'gif' | 'webp';

const ascii = (bytes: Uint8Array, from: number, text: string) => [...text].every((c, i) => bytes[from + i] === c.charCodeAt(0));

/** The format the first 12 bytes announce, or null. */
export function pictureFormatOf(head: Uint8Array): PictureFormat | null {
  if ([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a].every((b, i) => head[i] === b)) return 'png';
  if (head[0] === 0xff && head[1] === 0xd8 && head[2] === 0xff) return 'jpeg';
  if (ascii(head, 0, 'GIF87a') || ascii(head, 0, 'GIF89a')) return 'gif';
  if (ascii(head, 0, 'RIFF') && ascii(head, 8, 'WEBP')) return 'webp';
  return null;
}

/** Whether the page decodes the file; true where the page has no decoder (tests without a browser). */
async function decodes(file: Blob): Promise<boolean> {
  if (typeof createImageBitmap !== 'function') return true;
  try {
    (await createImageBitmap(file)).close();
    return true;
  } catch {
    return false;
  }
}

export const notAPicture = (name: string) => `${name} is not a picture the studio reads: ${PICTURE_FORMATS}`;

/** Refuses (a `PageRefusal` naming the file) unless the file is a picture the studio reads. */
export async function checkPictureFile(file: Blob & { name?: string }): Promise<PictureFormat> {
  const name = file.name || 'The file';
  const format = pictureFormatOf(new Uint8Array(await file.slice(0, 12).arrayBuffer()));
  if (!format) throw new PageRefusal(notAPicture(name));
  if (!(await decodes(file))) throw new PageRefusal(`${name} is damaged: it does not decode as a picture`);
  return format;
}

/** The refusal of `checkPictureFile` as text, or null for a picture. */
export async function pictureRefusal(file: Blob & { name?: string }): Promise<string | null> {
  try {
    await checkPictureFile(file);
    return null;
  } catch (err) {
    if (err instanceof PageRefusal) return err.message;
    throw err;
  }
}
