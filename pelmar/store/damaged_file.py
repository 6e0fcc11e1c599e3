"""A damaged records database kept aside as one whole file, and its bytes made readable.

The kept copy is the database with what its write-ahead log had committed folded in, as a
checkpoint would have done, so it stands alone: no log or index file is left beside it. It is
read from memory, never opened in place, so reading it leaves nothing beside it either.

A database cut short (a bad copy, a disk that filled during one) still counts, in its header,
the pages it had; SQLite then takes every missing page for damage and refuses the file. The
bytes read are told the pages that are there, so every whole page still reads."""
import os
import struct
from pathlib import Path
from typing import Optional

_HEADER = b"SQLite format 3\x00"
_WAL_MAGIC = (0x377F0682, 0x377F0683)  # checksums of little-endian, of big-endian words
_WAL_HEADER, _FRAME_HEADER = 32, 24


def _page_size(header: bytes) -> Optional[int]:
    size = struct.unpack_from(">H", header, 16)[0]
    size = 65536 if size == 1 else size
    return size if 512 <= size <= 65536 and size & (size - 1) == 0 else None


def _checksum(data: bytes, order: str, s0: int, s1: int):
    words = struct.unpack(f"{order}{len(data) // 4}I", data)
    for i in range(0, len(words), 2):
        s0 = (s0 + words[i] + s1) & 0xFFFFFFFF
        s1 = (s1 + words[i + 1] + s0) & 0xFFFFFFFF
    return s0, s1


def fold_log(main: bytes, log: bytes) -> bytes:
    """The database as its committed write-ahead frames leave it: frames are taken while their
    salts and running checksum hold, up to the last commit among them; the rest never happened."""
    if len(log) < _WAL_HEADER:
        return main
    magic, _, page_size, _, salt1, salt2, c0, c1 = struct.unpack_from(">8I", log, 0)
    if magic not in _WAL_MAGIC or not 512 <= page_size <= 65536 or page_size & (page_size - 1):
        return main
    order = ">" if magic & 1 else "<"
    s0, s1 = _checksum(log[:24], order, 0, 0)
    if (s0, s1) != (c0, c1):
        return main
    pages, committed, size = {}, {}, None
    pos = _WAL_HEADER
    while pos + _FRAME_HEADER + page_size <= len(log):
        number, after, f_salt1, f_salt2, f0, f1 = struct.unpack_from(">6I", log, pos)
        page = log[pos + _FRAME_HEADER : pos + _FRAME_HEADER + page_size]
        if (f_salt1, f_salt2) != (salt1, salt2) or number == 0:
            break
        s0, s1 = _checksum(log[pos : pos + 8], order, s0, s1)
        s0, s1 = _checksum(page, order, s0, s1)
        if (s0, s1) != (f0, f1):
            break
        pages[number] = page
        if after:  # a commit: everything so far stands
            committed, size = dict(pages), after
        pos += _FRAME_HEADER + page_size
    if not committed:
        return main
    image = bytearray(main[: size * page_size])
    for number, page in committed.items():
        if number > size:
            continue
        start = (number - 1) * page_size
        if len(image) < start:
            image += bytes(start - len(image))
        image[start : start + page_size] = page
    return bytes(image)


def keep_aside(place: Path, aside: Path) -> None:
    """Moves the database at `place` (with its -wal and -shm) to `aside`, one file holding
    what was committed. The file is moved first, so a kill midway leaves it whole under one
    name or the other; the log goes only once its frames are in the kept copy on disk (where
    they cannot be, a full disk, it is kept beside the copy instead)."""
    log_place, index_place = place.with_name(place.name + "-wal"), place.with_name(place.name + "-shm")
    if place.exists():
        place.rename(aside)
    try:
        log = log_place.read_bytes() if log_place.exists() else b""
        if log and aside.exists():
            main = aside.read_bytes()
            folded = fold_log(main, log)
            if folded != main:
                _replace(aside, folded)
        elif log:
            raise OSError("no database to fold the log into")
    except OSError:
        log_place.rename(aside.with_name(aside.name + "-wal"))
    for leftover in (log_place, index_place):
        if leftover.exists():
            leftover.unlink()


def _replace(target: Path, data: bytes) -> None:
    """`target` holds `data`, or (on an error) stays as it was."""
    fresh = target.with_name(target.name + ".folding")
    try:
        with open(fresh, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        fresh.replace(target)
    except OSError:
        fresh.unlink(missing_ok=True)
        raise


def readable_image(data: bytes) -> bytes:
    """The bytes of a database file as SQLite can read them from memory: a header that counts
    the whole pages there are, and the rollback journal's mode (a log is never read beside it)."""
    if len(data) < 100 or not data.startswith(_HEADER):
        return data
    page_size = _page_size(data)
    if page_size is None:
        return data
    pages = len(data) // page_size
    image = bytearray(data[: pages * page_size])
    if not image:
        return data
    image[18:20] = b"\x01\x01"
    if struct.unpack_from(">I", image, 28)[0] > pages:
        image[28:32] = struct.pack(">I", pages)
    return bytes(image)
