// Finished outputs written straight into a pelmar data folder before the server starts,
// in the form the server keeps them (the file plus its record under outputs/.meta).
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

function crc32(buf: Buffer): number {
  let c = ~0;
  for (const byte of buf) {
    c ^= byte;
    for (let k = 0; k < 8; k++) c = c & 1 ? (c >>> 1) ^ 0xedb88320 : c >>> 1;
  }
  return ~c >>> 0;
}

/** A solid-colour PNG, so a screenshot can tell pictures apart by colour. */
export function solidPng(width: number, height: number, [r, g, b]: [number, number, number]): Buffer {
  const chunk = (kind: string, data: Buffer) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(kind, 'latin1'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([len, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: width }, () => [r, g, b]).flat())]);
  const raw = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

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

export function smallMp4(dir: string): Buffer {
  const path = join(dir, '.fixture.mp4');
  const run = spawnSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc=size=160x90:rate=10:duration=2',
    '-pix_fmt', 'yuv420p', '-c:v', 'libx264', '-movflags', '+faststart', path], { timeout: 30_000 });
  if (run.status !== 0) throw new Error(`ffmpeg failed: ${run.stderr}`);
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

/** Writes the records newest first as listed (the first gets the latest time). */
export function seedOutputs(dataDir: string, records: SeedRecord[]): void {
  const out = join(dataDir, 'outputs');
  mkdirSync(join(out, '.meta'), { recursive: true });
  const mp4 = records.some((r) => r.type === 'video') ? smallMp4(out) : null;
  records.forEach((r, i) => {
    const bytes = r.type === 'video' ? mp4! : r.type === 'audio' ? silentWav() : solidPng(32, 32, [(i * 53) % 256, 90, 200]);
    writeFileSync(join(out, r.filename), bytes);
    const record = {
      submode: null, model: null, style: null, prompt: null, enhanced_prompt: '', aspect_ratio: '1:1',
      camera_angle: null, character_ids: [], lyrics: null, log_file: null,
      ...r, created: 1_700_000_000 + (records.length - i),
    };
    writeFileSync(join(out, '.meta', `${r.filename}.json`), JSON.stringify(record));
  });
}
