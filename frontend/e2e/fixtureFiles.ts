// Files the browser tests start from, written into the stand-in's data folder before it
// starts, in the form the server keeps them: pictures, sound, short videos, finished
// outputs with their records, and a character library.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { RENDER_MS } from '../test/deadlines';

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

function pngChunk(type: string, data: Buffer): Buffer {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

/** A solid-colour RGB PNG, so a screenshot can tell pictures apart by colour. */
export function solidPng(width: number, height: number, rgb: [number, number, number]): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: width }, () => rgb).flat())]);
  const raw = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', deflateSync(raw)),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

/** Mono 16-bit silence. */
export function silentWav(seconds = 1, rate = 8000): Buffer {
  const data = Buffer.alloc(seconds * rate * 2);
  const head = Buffer.alloc(44);
  head.write('RIFF', 0, 'latin1');
  head.writeUInt32LE(36 + data.length, 4);
  head.write('WAVEfmt ', 8, 'latin1');
  head.writeUInt32LE(16, 16);
  head.writeUInt16LE(1, 20);
  head.writeUInt16LE(1, 22);
  head.writeUInt32LE(rate, 24);
  head.writeUInt32LE(rate * 2, 28);
  head.writeUInt16LE(2, 32);
  head.writeUInt16LE(16, 34);
  head.write('data', 36, 'latin1');
  head.writeUInt32LE(data.length, 40);
  return Buffer.concat([head, data]);
}

export interface ClipShape {
  size?: string;
  rate?: number;
  /** A tone as its sound track (AAC); without it the clip is silent, as the editor then places it. */
  sound?: boolean;
  /** Frames between key frames: a large one makes every seek decode from far back. */
  keyFrameEvery?: number;
}

/** An H.264 test clip of the given length at `path` (wide 320x180 at 24 frames a second unless told). */
export function makeVideo(
  path: string,
  seconds: number,
  { size = '320x180', rate = 24, sound = false, keyFrameEvery }: ClipShape = {},
): string {
  const tone = sound ? ['-f', 'lavfi', '-i', `sine=frequency=440:duration=${seconds}`, '-c:a', 'aac', '-shortest'] : [];
  const keys = keyFrameEvery ? ['-x264-params', `keyint=${keyFrameEvery}:min-keyint=${keyFrameEvery}:scenecut=0`] : [];
  execFileSync(
    'ffmpeg',
    [
      '-hide_banner',
      '-loglevel',
      'error',
      '-y',
      '-f',
      'lavfi',
      '-i',
      `testsrc=size=${size}:rate=${rate}:duration=${seconds}`,
      ...tone,
      '-c:v',
      'libx264',
      ...keys,
      '-pix_fmt',
      'yuv420p',
      '-movflags',
      '+faststart',
      path,
    ],
    // x264 on a starved core takes minutes for the longer clips: as long as an export may
    { timeout: RENDER_MS },
  );
  return path;
}

/** The bytes of a tiny two-second clip, made in `dir` and removed again. */
export function smallMp4(dir: string): Buffer {
  const path = makeVideo(join(dir, '.fixture.mp4'), 2, { size: '160x90', rate: 10 });
  const bytes = readFileSync(path);
  rmSync(path);
  return bytes;
}

export interface SeedRecord {
  filename: string;
  type: 'image' | 'video' | 'audio';
  mode: string;
  model?: string;
  style?: string;
  prompt?: string;
  submode?: string;
}

/** Writes finished outputs and their records, newest first as listed (the first gets the latest time). */
export function seedOutputs(dataDir: string, records: SeedRecord[]): void {
  const out = join(dataDir, 'outputs');
  mkdirSync(join(out, '.meta'), { recursive: true });
  const mp4 = records.some((r) => r.type === 'video') ? smallMp4(out) : null;
  records.forEach((r, i) => {
    const bytes = r.type === 'video' ? mp4! : r.type === 'audio' ? silentWav() : solidPng(32, 32, [(i * 53) % 256, 90, 200]);
    writeFileSync(join(out, r.filename), bytes);
    const record = {
      submode: null,
      model: null,
      style: null,
      prompt: null,
      enhanced_prompt: '',
      aspect_ratio: '1:1',
      camera_angle: null,
      character_ids: [],
      lyrics: null,
      log_file: null,
      ...r,
      created: 1_700_000_000 + (records.length - i),
    };
    writeFileSync(join(out, '.meta', `${r.filename}.json`), JSON.stringify(record));
  });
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
    writeFileSync(join(folder, 'refs', file), solidPng(48, 48, [200 - i * 60, 90, 60 + i * 60]));
    records[c.id] = {
      character_id: c.id,
      name: c.name,
      handle: c.handle ?? '',
      tags: ['test'],
      description: `${c.name} for tests`,
      references: [{ type: 'closeup', url: `/api/orbek/characters/refs/${file}`, shot_number: 4 }],
    };
  });
  writeFileSync(join(folder, 'characters.json'), JSON.stringify(records));
}
