"""Reads what a picture claims to be before anything decodes it.

`picture_size` reads only the header, strictly (a short or zero-sized header is an error, never
an exception of struct). `check_picture` also holds the size to the limits and walks the whole
file, so that a picture that would take gigabytes, or a signature followed by junk, is refused
while it is still a few bytes in memory. No pixel buffer is made here."""
import struct
from dataclasses import dataclass
from typing import Callable, Tuple

from . import png
from ..turns import waits


class PictureError(ValueError):
    """A picture this server cannot read: unknown, damaged, cut short or without pixels."""

    status = 400  # the answer to a request that sent it


class PictureTooLarge(PictureError):
    status = 413


PICTURE_FORMATS = "PNG, JPEG, GIF or WebP"


def about(err: PictureError, name: str) -> str:
    """The refusal with the file's own name as its subject: "notes.png is cut short"."""
    text = str(err)
    for subject in ("The picture ", "The file "):
        if text.startswith(subject):
            return f"{name} {text[len(subject):]}"
    return f"{name}: {text}"


@dataclass(frozen=True)
class PictureLimits:
    # Roomy for any picture a camera takes or the studio makes; beyond these a picture costs
    # gigabytes to decode.
    max_side: int = 16384
    max_pixels: int = 100_000_000

    def check(self, width: int, height: int) -> None:
        if width <= 0 or height <= 0:
            raise PictureError("The picture has no pixels")
        if width > self.max_side or height > self.max_side or width * height > self.max_pixels:
            raise PictureTooLarge(
                f"The picture is too large ({width}x{height}); the limit is {self.max_side} pixels a side "
                f"and {self.max_pixels / 1e6:g} megapixels"
            )


@dataclass(frozen=True)
class PictureFacts:
    format: str  # "png", "jpeg", "gif" or "webp"
    width: int
    height: int


def _u16be(data: bytes, pos: int) -> int:
    if pos + 2 > len(data):
        raise PictureError("The picture is cut short")
    return struct.unpack_from(">H", data, pos)[0]


def _need(data: bytes, end: int) -> None:
    if end > len(data):
        raise PictureError("The picture is cut short")


# --- PNG ----------------------------------------------------------------------------------------


def _png_size(data: bytes) -> Tuple[int, int]:
    try:
        return png.png_size(data)
    except PictureError:
        raise
    except ValueError as err:
        raise PictureError(str(err))


def _png_walk(data: bytes, limits: PictureLimits) -> None:
    try:
        png.check_png(data, limits.check)
    except PictureError:
        raise
    except ValueError as err:
        raise PictureError(str(err))


# --- JPEG ---------------------------------------------------------------------------------------

_SOF = {m for m in range(0xC0, 0xD0)} - {0xC4, 0xC8, 0xCC}
_RST = range(0xD0, 0xD8)


def _jpeg_segments(data: bytes):
    """(marker, start of its payload, payload length) up to and including the first scan."""
    pos = 2
    while True:
        _need(data, pos + 2)
        if data[pos] != 0xFF:
            raise PictureError("The picture is damaged (JPEG marker expected)")
        marker = data[pos + 1]
        if marker == 0xFF:  # fill byte before a marker
            pos += 1
            continue
        if marker == 0xD9:
            yield marker, pos + 2, 0
            return
        if marker in _RST or marker in (0x01, 0xD8):
            pos += 2
            continue
        length = _u16be(data, pos + 2)
        if length < 2:
            raise PictureError("The picture is damaged (bad JPEG segment)")
        _need(data, pos + 2 + length)
        yield marker, pos + 4, length - 2
        pos += 2 + length
        if marker == 0xDA:
            pos = _jpeg_skip_scan(data, pos)


def _jpeg_skip_scan(data: bytes, pos: int) -> int:
    """The position of the marker that ends the entropy-coded data after a scan header."""
    while True:
        pos = data.find(b"\xff", pos)
        if pos < 0 or pos + 1 >= len(data):
            raise PictureError("The picture is cut short")
        following = data[pos + 1]
        if following == 0x00 or following in _RST:  # a stuffed 0xFF or a restart marker
            pos += 2
        elif following == 0xFF:
            pos += 1
        else:
            return pos


def _jpeg_frame(data: bytes, start: int, length: int) -> Tuple[int, int]:
    if length < 6:
        raise PictureError("The picture is damaged (bad JPEG frame header)")
    height, width = struct.unpack_from(">HH", data, start + 1)
    return width, height


def _jpeg_size(data: bytes) -> Tuple[int, int]:
    for marker, start, length in _jpeg_segments(data):
        if marker in _SOF:
            return _jpeg_frame(data, start, length)
        if marker in (0xDA, 0xD9):
            break
    raise PictureError("The picture is damaged (JPEG without a frame header)")


def _jpeg_walk(data: bytes, limits: PictureLimits) -> None:
    framed = scanned = False
    for marker, start, length in _jpeg_segments(data):
        if marker in _SOF:
            limits.check(*_jpeg_frame(data, start, length))
            framed = True
        elif marker == 0xDA:
            if not framed:
                raise PictureError("The picture is damaged (JPEG scan before its frame header)")
            scanned = True
        elif marker == 0xD9:
            if not scanned:
                raise PictureError("The picture is damaged (JPEG without image data)")
            return
    raise PictureError("The picture is cut short")


# --- GIF ----------------------------------------------------------------------------------------


def _gif_size(data: bytes) -> Tuple[int, int]:
    _need(data, 13)
    return struct.unpack_from("<HH", data, 6)


def _gif_sub_blocks(data: bytes, pos: int) -> int:
    while True:
        _need(data, pos + 1)
        size = data[pos]
        pos += 1 + size
        if size == 0:
            return pos


def _gif_walk(data: bytes, limits: PictureLimits) -> None:
    limits.check(*_gif_size(data))
    flags = data[10]
    pos = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    frames = 0
    while True:
        _need(data, pos + 1)
        block = data[pos]
        if block == 0x3B:
            if not frames:
                raise PictureError("The picture is damaged (GIF without a frame)")
            return
        if block == 0x21:
            _need(data, pos + 2)
            pos = _gif_sub_blocks(data, pos + 2)
        elif block == 0x2C:
            _need(data, pos + 11)
            limits.check(*struct.unpack_from("<HH", data, pos + 5))
            local = data[pos + 9]
            pos += 10 + (3 << ((local & 7) + 1) if local & 0x80 else 0)
            _need(data, pos + 1)
            if not 1 <= data[pos] <= 12:
                raise PictureError("The picture is damaged (bad GIF code size)")
            pos = _gif_sub_blocks(data, pos + 1)
            frames += 1
        else:
            raise PictureError("The picture is damaged (unknown GIF block)")


# --- WebP ---------------------------------------------------------------------------------------


def _webp_chunks(data: bytes):
    _need(data, 12)
    end = 8 + struct.unpack_from("<I", data, 4)[0]
    _need(data, end)
    pos = 12
    while pos < end:
        if pos + 8 > end:
            raise PictureError("The picture is damaged (bad WebP chunk)")
        kind, size = data[pos : pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        if pos + 8 + size > end:
            raise PictureError("The picture is cut short")
        yield kind, data[pos + 8 : pos + 8 + size]
        pos += 8 + size + (size & 1)


def _webp_image_size(kind: bytes, body: bytes) -> Tuple[int, int]:
    if kind == b"VP8X":
        if len(body) < 10:
            raise PictureError("The picture is damaged (bad WebP header)")
        return 1 + int.from_bytes(body[4:7], "little"), 1 + int.from_bytes(body[7:10], "little")
    if kind == b"VP8L":
        if len(body) < 5 or body[0] != 0x2F:
            raise PictureError("The picture is damaged (bad WebP lossless header)")
        bits = int.from_bytes(body[1:5], "little")
        return 1 + (bits & 0x3FFF), 1 + ((bits >> 14) & 0x3FFF)
    if kind == b"VP8 ":
        if len(body) < 10 or body[3:6] != b"\x9d\x01\x2a":
            raise PictureError("The picture is damaged (bad WebP lossy header)")
        width, height = struct.unpack_from("<HH", body, 6)
        return width & 0x3FFF, height & 0x3FFF
    raise PictureError("The picture is damaged (WebP without an image header)")


def _webp_size(data: bytes) -> Tuple[int, int]:
    for kind, body in _webp_chunks(data):
        return _webp_image_size(kind, body)
    raise PictureError("The picture is damaged (empty WebP)")


def _webp_walk(data: bytes, limits: PictureLimits) -> None:
    chunks = _webp_chunks(data)
    first = next(chunks, None)
    if first is None:
        raise PictureError("The picture is damaged (empty WebP)")
    limits.check(*_webp_image_size(*first))
    if first[0] != b"VP8X":
        return
    for kind, body in chunks:
        if kind in (b"VP8 ", b"VP8L"):
            limits.check(*_webp_image_size(kind, body))
            return
        if kind == b"ANMF":
            return
    raise PictureError("The picture is damaged (WebP without image data)")


# --- all formats --------------------------------------------------------------------------------

_Reader = Tuple[str, Callable[[bytes], Tuple[int, int]], Callable[[bytes, PictureLimits], None]]


def _reader(data: bytes) -> _Reader:
    if data.startswith(png.SIGNATURE):
        return "png", _png_size, _png_walk
    if data.startswith(b"\xff\xd8\xff"):
        return "jpeg", _jpeg_size, _jpeg_walk
    if data[:6] in (b"GIF87a", b"GIF89a"):
        return "gif", _gif_size, _gif_walk
    if data[:4] == b"RIFF" and data[8:12] == b"WEBP":
        return "webp", _webp_size, _webp_walk
    raise PictureError(f"The file is not a picture the studio reads: {PICTURE_FORMATS}")


def picture_size(data: bytes) -> Tuple[int, int]:
    """Width and height from the header alone (for pictures already checked)."""
    width, height = _reader(data)[1](data)
    if width <= 0 or height <= 0:
        raise PictureError("The picture has no pixels")
    return width, height


@waits  # a walk of the whole file: CPU work
def check_picture(data: bytes, limits: PictureLimits) -> PictureFacts:
    """The picture's format and size once the whole file has been found sound and within the
    limits; raises PictureTooLarge or PictureError otherwise."""
    fmt, size, walk = _reader(data)
    walk(data, limits)
    return PictureFacts(fmt, *size(data))
