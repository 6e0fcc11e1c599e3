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


def send_file(handler, path: Path, content_type: str, cache_control: str, extra_headers) -> int:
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
            handler.send_response(416)
            handler.send_header("Content-Range", f"bytes */{size}")
            handler.send_header("Content-Length", "0")
            extra_headers()
            handler.end_headers()
            return 416
        status = 206 if kind == "partial" else 200
        length = end - start + 1 if size else 0
        handler.send_response(status)
        handler.send_header("Content-Type", content_type)
        handler.send_header("Content-Length", str(length))
        handler.send_header("Accept-Ranges", "bytes")
        handler.send_header("Cache-Control", cache_control)
        if status == 206:
            handler.send_header("Content-Range", f"bytes {start}-{end}/{size}")
        extra_headers()
        if handler.command == "HEAD":
            handler.end_headers()
            return status
        if length > CHUNK:
            step_aside()  # a file of more than one write may take long to send
        first = _read_at(fd, start, min(CHUNK, length))
        # A small file goes out with its headers in one write; a larger one a part at a time.
        handler.end_with(first)
        sent = len(first)
        while first and sent < length:
            first = _read_at(fd, start + sent, min(CHUNK, length - sent))
            handler.wfile.write(first)
            sent += len(first)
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
