"""PNG writing and reading with zlib and struct (8-bit grey, RGB and RGBA, not interlaced)."""
import struct
import zlib
from typing import Callable, Tuple

SIGNATURE = b"\x89PNG\r\n\x1a\n"
_CHANNELS = {0: 1, 2: 3, 6: 4}  # colour type -> channels


def _chunk(kind: bytes, body: bytes) -> bytes:
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def encode_png(width: int, height: int, pixels: bytes, channels: int = 3, level: int = 6) -> bytes:
    colour = {1: 0, 3: 2, 4: 6}[channels]
    stride = width * channels
    if len(pixels) != stride * height:
        raise ValueError("pixel buffer does not match the size")
    # Filter type 0 on every row: fast to write, and zlib still finds the gradients.
    raw = b"".join(b"\x00" + pixels[y * stride : (y + 1) * stride] for y in range(height))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    return SIGNATURE + _chunk(b"IHDR", ihdr) + _chunk(b"IDAT", zlib.compress(raw, level)) + _chunk(b"IEND", b"")


# Bit depths allowed for each colour type.
_DEPTHS = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
_SAMPLES = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
# Adam7: (first column, first row, column step, row step) of each of the seven passes.
_ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))


def png_header(data: bytes) -> Tuple[int, int, int, int, int]:
    """(width, height, depth, colour type, interlace) of the IHDR chunk, which must come first."""
    if not data.startswith(SIGNATURE):
        raise ValueError("not a PNG picture")
    if len(data) < 33 or data[8:16] != b"\x00\x00\x00\x0dIHDR":
        raise ValueError("The picture is cut short or has no PNG header")
    width, height, depth, colour, compression, filtering, interlace = struct.unpack_from(">IIBBBBB", data, 16)
    if depth not in _DEPTHS.get(colour, ()) or compression or filtering or interlace > 1:
        raise ValueError("The picture is damaged (bad PNG header)")
    return width, height, depth, colour, interlace


def png_size(data: bytes) -> Tuple[int, int]:
    return png_header(data)[:2]


def _row_lengths(width: int, height: int, depth: int, colour: int, interlace: int):
    """Length of every filtered row (filter byte included), pass by pass."""
    bits = depth * _SAMPLES[colour]
    passes = _ADAM7 if interlace else ((0, 0, 1, 1),)
    for x0, y0, dx, dy in passes:
        w = (width - x0 + dx - 1) // dx
        h = (height - y0 + dy - 1) // dy
        if w > 0 and h > 0:
            yield h, 1 + (w * bits + 7) // 8


def _chunks(data: bytes):
    """(kind, body) of every chunk up to IEND, each complete and with a right CRC."""
    view = memoryview(data)
    pos = 8
    while True:
        if pos + 12 > len(data):
            raise ValueError("The picture is cut short")
        length, kind = struct.unpack_from(">I4s", data, pos)
        end = pos + 12 + length
        if end > len(data):
            raise ValueError("The picture is cut short")
        body = view[pos + 8 : end - 4]
        if struct.unpack_from(">I", data, end - 4)[0] != zlib.crc32(body, zlib.crc32(kind)):
            raise ValueError("The picture is damaged (PNG chunk checksum)")
        if kind == b"IEND":
            return
        yield kind, body
        pos = end


def check_png(data: bytes, check_size: Callable[[int, int], None]) -> None:
    """Walks a whole PNG: `check_size` sees the size before anything else is read, every chunk
    must be complete with a right CRC, and the image data must inflate to exactly the rows its
    header promises, each with a known filter. Inflated rows are counted, never kept."""
    width, height, depth, colour, interlace = png_header(data)
    check_size(width, height)
    rows = _InflatedRows(list(_row_lengths(width, height, depth, colour, interlace)))
    seen_data, ended_data, palette = False, False, False
    for kind, body in _chunks(data):
        if kind == b"PLTE":
            palette = True
        elif kind == b"IDAT":
            if ended_data:
                raise ValueError("The picture is damaged (PNG image data split)")
            seen_data = True
            rows.feed(body)
        elif seen_data:
            ended_data = True
    if colour == 3 and not palette:
        raise ValueError("The picture is damaged (PNG without its palette)")
    rows.finish()


class _InflatedRows:
    """Inflates image data piece by piece, counting bytes and checking each row's filter."""

    PIECE = 64 * 1024  # input at a time, so a leftover tail is never copied for long
    OUT = 1024 * 1024  # output at a time, so a small bomb never becomes a big buffer

    def __init__(self, rows):
        self.expected = sum(n * length for n, length in rows)
        self.inflate = zlib.decompressobj()
        self.produced = 0
        self.starts = _row_starts(rows)
        self.next_row = next(self.starts, None)

    def feed(self, body: memoryview) -> None:
        for at in range(0, len(body), self.PIECE):
            pending = body[at : at + self.PIECE]
            while pending:
                try:
                    out = self.inflate.decompress(pending, self.OUT)
                except zlib.error:
                    raise ValueError("The picture is damaged (PNG image data)")
                pending = self.inflate.unconsumed_tail
                self._count(out)

    def finish(self) -> None:
        try:
            self._count(self.inflate.flush())
        except zlib.error:
            raise ValueError("The picture is damaged (PNG image data)")
        if not self.inflate.eof or self.produced != self.expected:
            raise ValueError("The picture is cut short (PNG image data ends early)")

    def _count(self, out: bytes) -> None:
        while self.next_row is not None and self.next_row < self.produced + len(out):
            if out[self.next_row - self.produced] > 4:
                raise ValueError("The picture is damaged (bad PNG filter)")
            self.next_row = next(self.starts, None)
        self.produced += len(out)
        if self.produced > self.expected:
            raise ValueError("The picture is damaged (too much PNG image data)")


def _row_starts(rows):
    pos = 0
    for n, length in rows:
        for _ in range(n):
            yield pos
            pos += length


def decode_png(data: bytes, max_pixels: int = 100_000_000) -> Tuple[int, int, int, bytes]:
    """(width, height, channels, pixels); checks every chunk's CRC, and the size before any
    buffer is made."""
    width, height, depth, colour, interlace = png_header(data)
    idat = [body for kind, body in _chunks(data) if kind == b"IDAT"]
    if depth != 8 or colour not in _CHANNELS or interlace:
        raise ValueError("unsupported PNG layout")
    if not 0 < width * height <= max_pixels:
        raise ValueError("PNG size out of range")
    ch = _CHANNELS[colour]
    stride = width * ch
    try:
        raw = zlib.decompressobj().decompress(b"".join(idat), (stride + 1) * height)
    except zlib.error:
        raise ValueError("damaged PNG image data")
    if len(raw) != (stride + 1) * height:
        raise ValueError("PNG image data ends early")
    out = bytearray(stride * height)
    prev = bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        if f == 1:
            for i in range(ch, stride):
                line[i] = (line[i] + line[i - ch]) & 0xFF
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 0xFF
        elif f == 3:
            for i in range(stride):
                left = line[i - ch] if i >= ch else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif f == 4:
            for i in range(stride):
                a = line[i - ch] if i >= ch else 0
                b = prev[i]
                c = prev[i - ch] if i >= ch else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        elif f != 0:
            raise ValueError("bad PNG filter")
        out[y * stride : (y + 1) * stride] = line
        prev = line
    return width, height, ch, bytes(out)
