"""HTTP/1.1 as the server speaks it: a request head read and checked, its body framed, an
answer's head made. Nothing here knows the studio or a socket: it reads and writes file
objects, so every rule is tested on bytes alone.

A head that two readers could split two ways is refused here: a bare CR, a control byte in a
value, a line that is no field, lengths that disagree, a length beside Transfer-Encoding. Any
of them would let whatever else sees the bytes (a proxy, a browser's cache) find another end
of the head or the body, and the rest of a body then runs as a request of its own."""
import re
import time
from email.utils import formatdate
from http import HTTPStatus
from typing import Callable, List, Optional, Tuple

MAX_LINE = 65536  # one line of the head
MAX_FIELDS = 100
# The whole head, request line included. The page's own heads stay under 2 KiB; a few
# hundred connections at this bound hold tens of megabytes, not gigabytes.
MAX_HEAD = 128 * 1024
CONTINUE = b"HTTP/1.1 100 Continue\r\n\r\n"
_PIECE = 1024 * 1024  # the most a body's read asks of the socket at once

# A field line: a name of visible characters but the colon, then its value.
_FIELD = re.compile(rb"([!-9;-~]+):[ \t]*(.*?)[ \t]*\Z", re.S)
_TOKEN = re.compile(rb"[!#$%&'*+\-.^_`|~0-9A-Za-z]+")
_TARGET = re.compile(rb"[!-~]+")  # visible ASCII and nothing else
_VERSION = re.compile(rb"HTTP/([0-9]{1,10})\.([0-9]{1,10})")
_CONTROL = re.compile(rb"[\x00-\x08\x0a-\x1f\x7f]")  # in a value: all but the tab
_DIGITS = re.compile(r"[0-9]+")  # a Content-Length is digits and nothing else
# More digits than this is beyond every body limit; int() of a few thousand refuses.
_LONGEST_LENGTH = 18


class HeadError(Exception):
    """A request head the server refuses with `status` and `reason`; the connection then
    ends, since where the request ends is not known."""

    def __init__(self, status: int, reason: str):
        super().__init__(reason)
        self.status = status
        self.reason = reason


class RequestHead:
    """A request line and its fields, as read and checked."""

    __slots__ = (
        "method", "target", "path", "query", "version", "fields", "_first",
        "keep_alive", "length", "chunked", "expects_continue",
    )  # fmt: skip

    def __init__(self, method: str, target: str, version: Tuple[int, int], fields: List[Tuple[str, str]]):
        self.method = method
        self.target = target
        self.path, _, self.query = target.partition("?")
        self.version = version
        self.fields = fields
        self._first = {}
        for name, value in fields:
            self._first.setdefault(name.lower(), value)
        self.keep_alive = version >= (1, 1)
        self.length = 0  # of the body
        self.chunked = False  # a body framed by Transfer-Encoding, whose length is not taken
        self.expects_continue = False

    def get(self, name: str, default=None) -> Optional[str]:
        """The field's first value."""
        return self._first.get(name.lower(), default)

    def get_all(self, name: str, default=None) -> Optional[List[str]]:
        key = name.lower()
        found = [value for field, value in self.fields if field.lower() == key]
        return found or default


def read_head(rfile) -> Optional[RequestHead]:
    """Reads the next request head from `rfile` (any reader with readline). None when the
    connection ended before a request began; a head that is refused raises HeadError."""
    left = MAX_HEAD
    while True:  # blank lines before a request (a stray line end after a body) are passed over
        raw = _line(rfile, left, 414, "Request line too long")
        if not raw:
            return None
        left -= len(raw)
        if raw not in (b"\r\n", b"\n"):
            break
    method, target, version = _request_line(_text_of(raw))
    lines = []
    while True:
        raw = _line(rfile, left, 431, "Line too long")
        left -= len(raw)
        if raw in (b"\r\n", b"\n"):
            break
        lines.append(_text_of(raw))
        if len(lines) > MAX_FIELDS:
            raise HeadError(431, "Too many headers")
    head = RequestHead(method, target, version, _fields(lines))
    _settle_target(head)
    _settle_framing(head)
    _settle_connection(head)
    return head


def _line(rfile, left: int, status: int, too_long: str) -> bytes:
    cap = min(MAX_LINE, left)
    raw = rfile.readline(cap + 1)
    if len(raw) > cap:
        if cap < MAX_LINE:
            raise HeadError(431, "Request head too large")
        raise HeadError(status, too_long)
    if raw and not raw.endswith(b"\n"):
        raise HeadError(400, "The request head ended early")
    return raw


def _text_of(raw: bytes) -> bytes:
    """A line without its end (CRLF, or a bare LF); a CR anywhere else is refused."""
    text = raw[:-2] if raw.endswith(b"\r\n") else raw[:-1]
    if b"\r" in text:
        raise HeadError(400, "A bare CR in the request head")
    return text


def _request_line(line: bytes) -> Tuple[str, str, Tuple[int, int]]:
    words = line.split(b" ")
    if len(words) == 3:
        number = _VERSION.fullmatch(words[2])
        if number is None:
            raise HeadError(400, "Bad request version")
        version = (int(number.group(1)), int(number.group(2)))
        if version[0] >= 2:
            raise HeadError(505, f"Invalid HTTP version ({words[2][5:].decode('ascii')})")
        if version[0] < 1:
            raise HeadError(400, "Bad request version")
    if len(words) != 3 or not _TOKEN.fullmatch(words[0]):
        raise HeadError(400, "Bad request syntax")
    if not _TARGET.fullmatch(words[1]):
        raise HeadError(400, "Bad request target")
    return words[0].decode("ascii"), words[1].decode("ascii"), version


def _fields(lines: List[bytes]) -> List[Tuple[str, str]]:
    """The field lines as (name, value). A folded line (one that starts with a blank) is joined
    to the field before it by a space."""
    fields: List[Tuple[bytes, bytes]] = []
    for text in lines:
        if text[:1] in (b" ", b"\t"):
            if not fields:
                raise HeadError(400, "Malformed request headers")
            name, value = fields[-1]
            fields[-1] = (name, (value + b" " + text.strip(b" \t")).strip(b" \t"))
            continue
        match = _FIELD.match(text)
        if match is None:
            # A line that is no field (a blank before its colon, say): another reader may
            # take it, a length among them, or end the head there.
            raise HeadError(400, "Malformed request headers")
        fields.append((match.group(1), match.group(2)))
    for _, value in fields:
        if _CONTROL.search(value):
            raise HeadError(400, "A header value holds a control character")
    return [(name.decode("latin-1"), value.decode("latin-1")) for name, value in fields]


def _settle_target(head: RequestHead) -> None:
    """One host per request: the Host field, or the target's own when it names one."""
    hosts = head.get_all("Host", [])
    if len(hosts) > 1:
        raise HeadError(400, "More than one Host field")
    target = head.target
    if target == "*" and head.method == "OPTIONS":
        return
    scheme, sep, rest = target.partition("://")
    if sep and "/" not in scheme:
        if scheme.lower() not in ("http", "https"):
            raise HeadError(400, "Bad request target")
        authority, slash, path = rest.partition("/")
        if hosts and authority.lower() != hosts[0].strip().lower():
            raise HeadError(400, "The request target names another host than its Host field")
        if not hosts:
            head.fields.append(("Host", authority))
            head._first["host"] = authority
        target = slash + path or "/"
    if not target.startswith("/"):
        raise HeadError(400, "Bad request target")
    if target.startswith("//"):  # it would read as another host to a client it is sent back to
        target = "/" + target.lstrip("/")
    head.target = target
    head.path, _, head.query = target.partition("?")


def _settle_framing(head: RequestHead) -> None:
    """Where the body ends: its one length, or Transfer-Encoding (present even when empty)."""
    lengths = head.get_all("Content-Length", [])
    head.chunked = head.get_all("Transfer-Encoding") is not None
    if not lengths:
        return
    if head.chunked:
        raise HeadError(400, "Transfer-Encoding and Content-Length together")
    values = {value.strip() for field in lengths for value in field.split(",")}
    if len(values) > 1:
        raise HeadError(400, "Conflicting Content-Length values")
    value = values.pop()
    if not _DIGITS.fullmatch(value):
        raise HeadError(400, "Bad Content-Length")
    head.length = int(value) if len(value) <= _LONGEST_LENGTH else 10**_LONGEST_LENGTH
    head._first["content-length"] = value  # one value, however often it was repeated


def _settle_connection(head: RequestHead) -> None:
    options = {word.strip().lower() for field in head.get_all("Connection", []) for word in field.split(",")}
    if "close" in options:
        head.keep_alive = False
    elif "keep-alive" in options:
        head.keep_alive = True
    expect = (head.get("Expect") or "").strip().lower()
    head.expects_continue = expect == "100-continue" and head.version >= (1, 1)


class Body:
    """A request body of a known length, read no further than its end. `first_read` runs
    before the first read (the 100 Continue a client waits for)."""

    def __init__(self, rfile, length: int, first_read: Optional[Callable[[], None]] = None):
        self._rfile = rfile
        self.remaining = length
        self._first_read = first_read

    def read(self, size: int) -> bytes:
        """Up to `size` bytes; b"" at the end. A body that stops short raises EOFError."""
        if self.remaining <= 0:
            return b""
        if self._first_read is not None:
            first, self._first_read = self._first_read, None
            first()
        data = self._rfile.read1(min(size, self.remaining))
        if not data:
            raise EOFError("the request body ended early")
        self.remaining -= len(data)
        return data

    def read_all(self) -> bytes:
        parts = []
        while self.remaining > 0:
            parts.append(self.read(min(self.remaining, _PIECE)))
        return parts[0] if len(parts) == 1 else b"".join(parts)


# --- answers -----------------------------------------------------------------------------------

_date = (0, b"")  # the last second an answer was dated, and its Date field


def _date_field() -> bytes:
    """The Date field of an answer, formatted once a second."""
    global _date
    now = int(time.time())
    if _date[0] != now:
        _date = (now, b"Date: " + formatdate(now, usegmt=True).encode("ascii") + b"\r\n")
    return _date[1]


def phrase(status: int) -> str:
    try:
        return HTTPStatus(status).phrase
    except ValueError:
        return "Error"


def answer_head(status: int, fields: List[Tuple[str, str]]) -> bytes:
    """An answer's status line and fields, ending with the blank line."""
    parts = [f"HTTP/1.1 {status} {phrase(status)}\r\n".encode("ascii"), b"Server: pelmar\r\n", _date_field()]
    for name, value in fields:
        line = f"{name}: {value}\r\n".encode("latin-1")
        if line.count(b"\n") != 1 or line.count(b"\r") != 1:
            raise ValueError(f"the field {name} holds a line end")
        parts.append(line)
    parts.append(b"\r\n")
    return b"".join(parts)


class ChunkedWriter:
    """A body of a length not known ahead, sent in chunks of about `size` bytes each; not
    `framed`, the bytes go out bare (to an HTTP/1.0 client, for whom the connection's end is
    the body's)."""

    def __init__(self, write: Callable[[bytes], object], size: int = 256 * 1024, framed: bool = True):
        self._write = write
        self._size = size
        self._framed = framed
        self._pending = bytearray()

    def write(self, data) -> int:
        self._pending += data
        if len(self._pending) >= self._size:
            self.flush()
        return len(data)

    def flush(self) -> None:
        if not self._pending:
            return
        if self._framed:
            self._write(b"%x\r\n" % len(self._pending) + bytes(self._pending) + b"\r\n")
        else:
            self._write(bytes(self._pending))
        self._pending.clear()

    def close(self) -> None:
        """Sends what is left and, framed, the last chunk, which says the body is whole."""
        self.flush()
        if self._framed:
            self._write(b"0\r\n\r\n")
