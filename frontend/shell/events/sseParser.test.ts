import { describe, expect, it } from 'vitest';
import { createSseParser } from './sseParser';

/** The messages a stream's text gives when it comes in these pieces. */
function parse(pieces: string[]): [string, string][] {
  const messages: [string, string][] = [];
  const push = createSseParser((data, type) => messages.push([data, type]));
  pieces.forEach(push);
  return messages;
}

describe('event-stream text', () => {
  it.each<[string, string[], [string, string][]]>([
    ['one message', ['data: {"a":1}\n\n'], [['{"a":1}', 'message']]],
    ['a retry line and a comment are skipped', ['retry: 1000\n\n: keep-alive\ndata: x\n\n'], [['x', 'message']]],
    ['data lines joined with LF', ['data: one\ndata: two\n\n'], [['one\ntwo', 'message']]],
    ['no space after the colon, and only one removed', ['data:x\ndata:  y\n\n'], [['x\n y', 'message']]],
    [
      'a named type',
      ['event: ping\ndata: p\n\ndata: m\n\n'],
      [
        ['p', 'ping'],
        ['m', 'message'],
      ],
    ],
    ['a field without a colon', ['data\n\n'], [['', 'message']]],
    ['a blank line with no data dispatches nothing', ['\n\nid: 4\n\n'], []],
    [
      'CR LF and lone CR end lines',
      ['data: a\r\n\r\ndata: b\r\rdata: c\n\n'],
      [
        ['a', 'message'],
        ['b', 'message'],
        ['c', 'message'],
      ],
    ],
    [
      'a message cut anywhere',
      ['da', 'ta: {"a"', ':1}\n', '\ndata: 2\n\n'],
      [
        ['{"a":1}', 'message'],
        ['2', 'message'],
      ],
    ],
    [
      'a piece ending between CR and LF',
      ['data: a\r', '\n\r', '\ndata: b\r\n\r\n'],
      [
        ['a', 'message'],
        ['b', 'message'],
      ],
    ],
    ['an unfinished message waits', ['data: a\n'], []],
  ])('%s', (_, pieces, messages) => {
    expect(parse(pieces)).toEqual(messages);
  });

  it('many messages in one piece come out in order', () => {
    const text = Array.from({ length: 500 }, (_, n) => `data: ${n}\n\n`).join('');
    expect(parse([text]).map(([data]) => Number(data))).toEqual(Array.from({ length: 500 }, (_, n) => n));
  });
});
