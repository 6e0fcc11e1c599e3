import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Subtitle } from '../records';
import { formatSrt, formatSrtTime, parseSrt, parseSrtTime } from './srt';

const cues = (subs: Subtitle[]) => subs.map(({ start, end, text }) => ({ start, end, text }));

describe('reading SRT', () => {
  it.each([
    ['Windows line ends', '1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n', [{ start: 1, end: 2.5, text: 'Hello' }]],
    ['lone CRs and full stops before the milliseconds', '1\r00:00:01.000 --> 00:00:02.000\rHi\r', [{ start: 1, end: 2, text: 'Hi' }]],
    [
      'single-digit hours: skipped',
      '1\n0:00:01,000 --> 00:00:02,000\nNo\n\n2\n00:00:03,000 --> 00:00:04,000\nYes',
      [{ start: 3, end: 4, text: 'Yes' }],
    ],
    [
      'a cue without text: skipped',
      '1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\nB',
      [{ start: 3, end: 4, text: 'B' }],
    ],
    [
      'text lines stay together',
      '1\n00:00:01,000 --> 00:00:02,000\nline one\nline two\n',
      [{ start: 1, end: 2, text: 'line one\nline two' }],
    ],
    [
      'a whitespace-only line separates cues',
      '1\n00:00:01,000 --> 00:00:02,000\nA\n  \t\n2\n00:00:03,000 --> 00:00:04,000\nB',
      [
        { start: 1, end: 2, text: 'A' },
        { start: 3, end: 4, text: 'B' },
      ],
    ],
    [
      'cues without a counter line',
      '00:00:01,000 --> 00:00:02,000\nA\n\n00:00:03,000-->00:00:04,000 X:1\nB',
      [
        { start: 1, end: 2, text: 'A' },
        { start: 3, end: 4, text: 'B' },
      ],
    ],
    [
      'a byte order mark and blank lines around the file',
      '\uFEFF\n\n1\n00:01:00,250 --> 01:00:00,000\nA\n\n\n',
      [{ start: 60.25, end: 3600, text: 'A' }],
    ],
    ['a malformed time line: skipped', '1\n00:00:01 --> 00:00:02\nA', []],
  ])('%s', (_name, text, expected) => {
    expect(cues(parseSrt(text))).toEqual(expected);
  });

  it('each cue gets its own id', () => {
    const [a, b] = parseSrt('00:00:01,000 --> 00:00:02,000\nA\n\n00:00:03,000 --> 00:00:04,000\nB');
    expect(a.id).not.toBe(b.id);
  });

  it.each([
    ['01:01:01,500', 3661.5],
    [' 00:00:02.000 ', 2],
    ['1:00:00,000', 0],
    ['00:00:01,000 junk', 0],
  ])('time %j is %d s', (text, seconds) => {
    expect(parseSrtTime(text)).toBe(seconds);
  });
});

describe('writing SRT', () => {
  it.each([
    [3661.5, '01:01:01,500'],
    [1.9996, '00:00:02,000'],
    [59.9996, '00:01:00,000'],
    [0, '00:00:00,000'],
    [-2, '00:00:00,000'],
    [400 * 3600, '99:59:59,999'],
  ])('%d s is %s', (seconds, stamp) => {
    expect(formatSrtTime(seconds)).toBe(stamp);
  });

  it('numbers the cues in start order, blank line between, one line end at the close', () => {
    const text = formatSrt([
      { id: 'b', start: 3, end: 4, text: 'second' },
      { id: 'a', start: 1, end: 2.5, text: 'first\nline two' },
    ]);
    expect(text).toBe('1\n00:00:01,000 --> 00:00:02,500\nfirst\nline two\n\n2\n00:00:03,000 --> 00:00:04,000\nsecond\n');
  });

  it('blank lines inside a cue are dropped, so reading it back keeps the whole cue', () => {
    const text = formatSrt([{ id: 'a', start: 1, end: 2, text: 'top\n\n \nbottom\r\nend' }]);
    expect(cues(parseSrt(text))).toEqual([{ start: 1, end: 2, text: 'top\nbottom\nend' }]);
  });
});

describe('ffmpeg reads what we write', () => {
  it('converting our SRT with ffmpeg gives the same cues', () => {
    const subtitles: Subtitle[] = [
      { id: '2', start: 61.25, end: 63.5, text: 'Second cue\nwith two lines' },
      { id: '1', start: 0.5, end: 1.75, text: 'First cue' },
      { id: '3', start: 3723.004, end: 3725, text: 'After an hour\n\nand a blank line' },
    ];
    const dir = mkdtempSync(join(tmpdir(), 'editor-srt-'));
    try {
      const file = join(dir, 'ours.srt');
      writeFileSync(file, formatSrt(subtitles));
      const converted = execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-f', 'srt', '-'], { encoding: 'utf8' });
      expect(cues(parseSrt(converted))).toEqual([
        { start: 0.5, end: 1.75, text: 'First cue' },
        { start: 61.25, end: 63.5, text: 'Second cue\nwith two lines' },
        { start: 3723.004, end: 3725, text: 'After an hour\nand a blank line' },
      ]);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
