// The text of a server-sent event stream, taken in pieces as they come, turned into its
// messages: lines end with CR LF, LF or CR (a piece may end between CR and LF); "data" lines
// are joined with LF, "event" names the type, a comment or another field is skipped, and a
// blank line ends a message. A message without data is none.

/** Receives each message's data and its type ("message" unless named). */
export type SseDispatch = (data: string, type: string) => void;

const LINE_END = /\r\n|\r|\n/g;

export function createSseParser(dispatch: SseDispatch): (piece: string) => void {
  let partial = '';
  let data: string[] = [];
  let type = '';
  let afterCr = false;

  const line = (text: string) => {
    if (text === '') {
      if (data.length > 0) dispatch(data.join('\n'), type || 'message');
      data = [];
      type = '';
      return;
    }
    if (text.charCodeAt(0) === 58 /* ":" */) return;
    const colon = text.indexOf(':');
    const field = colon < 0 ? text : text.slice(0, colon);
    let value = colon < 0 ? '' : text.slice(colon + 1);
    if (value.charCodeAt(0) === 32 /* " " */) value = value.slice(1);
    if (field === 'data') data.push(value);
    else if (field === 'event') type = value;
  };

  return (piece) => {
    let start = 0;
    // A CR that ended the last piece already ended its line; an LF right after it is part of it.
    if (afterCr && piece.charCodeAt(0) === 10) start = 1;
    afterCr = false;
    LINE_END.lastIndex = start;
    for (let end = LINE_END.exec(piece); end; end = LINE_END.exec(piece)) {
      line(partial + piece.slice(start, end.index));
      partial = '';
      start = end.index + end[0].length;
      if (end[0] === '\r' && start === piece.length) afterCr = true;
    }
    partial += piece.slice(start);
  };
}
