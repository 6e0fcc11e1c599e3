// SubRip subtitle files: written from and read into the document's subtitles.
import type { Subtitle } from '../records';

const stamp = String.raw`\d{2}:\d{2}:\d{2}[,.]\d{3}`;
const stampParts = /^(\d{2}):(\d{2}):(\d{2})[,.](\d{3})$/;
// Text may follow the second stamp on the time line.
const timeLine = new RegExp(`^(${stamp}) *--> *(${stamp})`);

export function parseSrtTime(text: string): number {
  const m = stampParts.exec(text.trim());
  if (!m) return 0;
  return Number(m[1]) * 3600 + Number(m[2]) * 60 + Number(m[3]) + Number(m[4]) / 1000;
}

// Largest time a two-digit hour field can hold.
const lastStampMs = (99 * 3600 + 59 * 60 + 59) * 1000 + 999;

/** Always HH:MM:SS,mmm; times below 0 or beyond 99 hours are held at the ends. */
export function formatSrtTime(seconds: number): string {
  const total = Number.isFinite(seconds) ? Math.min(lastStampMs, Math.max(0, Math.round(seconds * 1000))) : 0;
  const pad = (n: number, width = 2) => String(n).padStart(width, '0');
  const h = Math.floor(total / 3_600_000);
  const m = Math.floor(total / 60_000) % 60;
  const s = Math.floor(total / 1000) % 60;
  return `${pad(h)}:${pad(m)}:${pad(s)},${pad(total % 1000, 3)}`;
}

const lines = (text: string) => text.replace(/\r\n?/g, '\n').split('\n');

// A blank or whitespace-only line ends a cue in every reader, so inside a cue's text it is
// dropped rather than written.
const cueText = (text: string) =>
  lines(text)
    .filter((line) => line.trim() !== '')
    .join('\n');

export function formatSrt(subtitles: readonly Subtitle[]): string {
  const entries = [...subtitles]
    .sort((a, b) => a.start - b.start)
    .map((sub, i) => `${i + 1}\n${formatSrtTime(sub.start)} --> ${formatSrtTime(sub.end)}\n${cueText(sub.text)}`);
  return `${entries.join('\n\n')}\n`;
}

/**
 * Reads the cues of an SRT text. Blank and whitespace-only lines separate cues; the counter
 * line may be missing; a cue whose time line is malformed or whose text is empty is skipped.
 */
export function parseSrt(text: string, newId: () => string = () => crypto.randomUUID()): Subtitle[] {
  const blocks: string[][] = [[]];
  for (const line of lines(text.replace(/^\uFEFF/, ''))) {
    if (line.trim() === '') {
      if (blocks[blocks.length - 1].length > 0) blocks.push([]);
    } else {
      blocks[blocks.length - 1].push(line);
    }
  }
  const subtitles: Subtitle[] = [];
  for (const block of blocks) {
    const timeAt = timeLine.test(block[0]?.trim() ?? '') ? 0 : 1;
    const m = timeLine.exec(block[timeAt]?.trim() ?? '');
    if (!m) continue;
    const body = block
      .slice(timeAt + 1)
      .join('\n')
      .trim();
    if (!body) continue;
    subtitles.push({ id: newId(), start: parseSrtTime(m[1]), end: parseSrtTime(m[2]), text: body });
  }
  return subtitles;
}
