// Files the composer browser tests start from: small pictures, a short video and a
// character library written into the stand-in's data folder before it starts.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf: Buffer): number {
  let c = 0xffffffff;
  for (const byte of buf) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

/** A solid-colour RGB PNG. */
export function pngBytes(width: number, height: number, rgb: [number, number, number]): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: width }, () => rgb).flat())]);
  const raw = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** A wide H.264 test clip of the given length. */
export function makeVideo(path: string, seconds: number): string {
  execFileSync('ffmpeg', [
    '-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i', `testsrc=size=320x180:rate=24:duration=${seconds}`,
    '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-movflags', '+faststart', path,
  ], { timeout: 60_000 });
  return path;
}

export interface LibraryCharacter {
  id: string;
  name: string;
  handle?: string;
}

/** Writes the character library with one close-up picture per character. */
export function writeCharacterLibrary(dataDir: string, characters: LibraryCharacter[]): void {
  const folder = join(dataDir, 'characters');
  mkdirSync(join(folder, 'refs'), { recursive: true });
  const records: Record<string, unknown> = {};
  characters.forEach((c, i) => {
    const file = `${c.id}_closeup.png`;
    writeFileSync(join(folder, 'refs', file), pngBytes(48, 48, [200 - i * 60, 90, 60 + i * 60]));
    records[c.id] = {
      character_id: c.id, name: c.name, handle: c.handle ?? '', tags: ['test'], description: `${c.name} for tests`,
      references: [{ type: 'closeup', url: `/api/orbek/characters/refs/${file}`, shot_number: 4 }],
    };
  });
  writeFileSync(join(folder, 'characters.json'), JSON.stringify(records));
}

interface QueueEntry {
  id: string;
  status: string;
  error?: string | null;
  video_url?: string | null;
  image_url?: string | null;
}

/** Polls the server's queue until the job ends; fails on a failed job or the deadline. */
export async function waitForJob(id: string, ms = 60_000): Promise<QueueEntry> {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const res = await fetch('http://localhost:8000/api/queue');
    const item = ((await res.json()) as { items: QueueEntry[] }).items.find((i) => i.id === id);
    if (item?.status === 'complete') return item;
    if (item && (item.status === 'failed' || item.status === 'cancelled')) {
      throw new Error(`job ${id} ended ${item.status}: ${item.error ?? ''}`);
    }
    await new Promise((wake) => setTimeout(wake, 150));
  }
  throw new Error(`job ${id} did not complete within ${ms} ms`);
}
