"""Sends files: content types, byte ranges (RFC 9110 section 14) and HEAD."""
import os
import re
import stat
from pathlib import Path
from typing import Optional, Tuple

from ..turns import step_aside

CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".map": "application/json",
    ".svg": "image/svg+xml",
    ".woff2": "font/woff2",
    ".woff": "font/woff",
    ".ttf": "font/ttf",
    ".ico": "image/x-icon",
    ".png": "image/png",
    ".jpg": "image/jpeg",
    ".jpeg": "image/jpeg",
    ".webp": "image/webp",
    ".gif": "image/gif",
    ".mp4": "video/mp4",
    ".webm": "video/webm",
    ".mov": "video/quicktime",
    ".wav": "audio/wav",
    ".mp3": "audio/mpeg",
    ".m4a": "audio/mp4",
    ".ogg": "audio/ogg",
    ".flac": "audio/flac",
    ".log": "text/plain; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
    ".cube": "text/plain; charset=utf-8",
}

_RANGE = re.compile(r"^bytes=(\d*)-(\d*)$")
CHUNK = 256 * 1024


def content_type_for(path: Path) -> str:
    return CONTENT_TYPES.get(path.suffix.lower(), "application/octet-stream")


def parse_range(header: Optional[str], size: int) -> Tuple[str, int, int]:
    """Returns ("full", 0, size-1), ("partial", start, end) or ("unsatisfiable", 0, 0).
    Several ranges at once are answered with the whole file, which the RFC allows."""
    if not header:
        return "full", 0, size - 1
    m = _RANGE.match(header.strip())
    if not m or (not m.group(1) and not m.group(2)):
        return "full", 0, size - 1
    first, last = m.group(1), m.group(2)
    if first:
        start = int(first)
        end = min(int(last), size - 1) if last else size - 1
        if start >= size or (last and int(last) < start):
            return "unsatisfiable", 0, 0
    else:
        length = int(last)
        if length == 0:
            return "unsatisfiable", 0, 0
        start, end = max(0, size - length), size - 1
    return "partial", start, end


def send_file(handler, path: Path, content_type: str, cache_control: str, fields) -> int:
    """Answers with the file (or the byte range asked for); `fields` are the answer's own."""
    try:
        fd = os.open(path, os.O_RDONLY)
    except OSError:
        return handler.send_error_json(404, "File not found")
    try:
        found = os.fstat(fd)
        if not stat.S_ISREG(found.st_mode):  # a folder put in its place since it was checked
            return handler.send_error_json(404, "File not found")
        size = found.st_size
        kind, start, end = parse_range(handler.headers.get("Range"), size)
        if kind == "unsatisfiable":
            return handler.answer(416, [("Content-Range", f"bytes */{size}"), ("Content-Length", "0"), *fields])
        status = 206 if kind == "partial" else 200
        length = end - start + 1 if size else 0
        head = [
            ("Content-Type", content_type),
            ("Content-Length", str(length)),
            ("Accept-Ranges", "bytes"),
            ("Cache-Control", cache_control),
        ]
        if status == 206:
            head.append(("Content-Range", f"bytes {start}-{end}/{size}"))
        head += fields
        if handler.command == "HEAD" or length <= CHUNK:
            # A small file goes out with its head in one write.
            return handler.answer(status, head, _read_at(fd, start, length) if handler.command != "HEAD" else b"")
        step_aside()  # a file of more than one write may take long to send
        handler.begin(status, head)
        if handler.wfile.send_file(fd, start, length) < length:
            handler.close_connection = True  # the file shrank meanwhile: the answer ends short
        return status
    finally:
        os.close(fd)


def _read_at(fd: int, offset: int, count: int) -> bytes:
    """Up to `count` bytes from `offset`: fewer only where the file ends (it may have shrunk)."""
    parts = []
    while count > 0:
        part = os.pread(fd, count, offset)
        if not part:
            break
        parts.append(part)
        offset += len(part)
        count -= len(part)
    return parts[0] if len(parts) == 1 else b"".join(parts)
