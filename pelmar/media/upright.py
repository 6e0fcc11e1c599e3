"""Pictures as they stand: a camera stores a photo as the sensor saw it and says in its EXIF
orientation how to turn it upright. The page shows it upright, and ffmpeg decodes it upright
(its input turns or mirrors a JPEG by that tag), so every size the server reads of a picture
is the upright one: a portrait photo stored wide makes a portrait video, a portrait crop,
a portrait still in the editor.

Only JPEG is read for the tag: it is where cameras write it, and the one format whose tag
ffmpeg applies."""
import struct
from pathlib import Path
from typing import Optional, Tuple

from .picture_check import picture_size

UPRIGHT = 1
_HEAD = 128 * 1024  # the segments before a JPEG's pixels: its EXIF is at most 64 KiB
# Orientations 5 to 8 turn the picture a quarter: its stored width is its upright height.
_QUARTER_TURNS = {5, 6, 7, 8}


def _exif_orientation(tiff: bytes) -> int:
    if len(tiff) < 8 or tiff[:4] not in (b"MM\x00*", b"II*\x00"):
        return UPRIGHT
    order = ">" if tiff[:2] == b"MM" else "<"
    first = struct.unpack_from(f"{order}I", tiff, 4)[0]
    if first + 2 > len(tiff):
        return UPRIGHT
    count = struct.unpack_from(f"{order}H", tiff, first)[0]
    for n in range(count):
        at = first + 2 + n * 12
        if at + 12 > len(tiff):
            break
        tag, kind, _ = struct.unpack_from(f"{order}HHI", tiff, at)
        if tag == 0x0112 and kind == 3:  # Orientation, one SHORT
            value = struct.unpack_from(f"{order}H", tiff, at + 8)[0]
            return value if 1 <= value <= 8 else UPRIGHT
    return UPRIGHT


def orientation(data: bytes) -> int:
    """The EXIF orientation of a JPEG (1 to 8), 1 for any other picture or a tag that is
    missing or unreadable."""
    if not data.startswith(b"\xff\xd8"):
        return UPRIGHT
    pos = 2
    while pos + 4 <= len(data) and data[pos] == 0xFF:
        marker = data[pos + 1]
        if marker == 0xFF:
            pos += 1
            continue
        if marker in (0xD9, 0xDA):  # the end, or the pixels: no header follows
            break
        length = struct.unpack_from(">H", data, pos + 2)[0]
        if length < 2:
            break
        body = data[pos + 4 : pos + 2 + length]
        if marker == 0xE1 and body.startswith(b"Exif\x00\x00"):
            return _exif_orientation(body[6:])
        pos += 2 + length
    return UPRIGHT


def upright_size(data: bytes) -> Tuple[int, int]:
    """Width and height of the picture as it stands (raises PictureError as picture_size does)."""
    width, height = picture_size(data)
    return (height, width) if orientation(data) in _QUARTER_TURNS else (width, height)


def upright_probe(path: Path, width: Optional[int], height: Optional[int]) -> Tuple[Optional[int], Optional[int]]:
    """The width and height ffprobe gives of a file's stored pixels, as the picture stands."""
    try:
        with open(path, "rb") as f:
            head = f.read(_HEAD)
    except OSError:
        return width, height
    return (height, width) if orientation(head) in _QUARTER_TURNS else (width, height)
