"""multipart/form-data uploads, read as they come: each file part goes to a file of its own in
the work folder a piece at a time, so an upload of any size holds only a piece in memory."""
import os
import re
import tempfile
from pathlib import Path
from typing import Dict, List, Tuple

from .router import HttpError, UploadedFile

_PARAM = re.compile(r';\s*([A-Za-z0-9_*-]+)\s*=\s*("(?:[^"\\]|\\.)*"|[^;]*)')
_PIECE = 1024 * 1024
_MAX_PART_HEAD = 16 * 1024
MAX_FIELD = 1024 * 1024  # a text field: a transcript, a name
MAX_PARTS = 1000


def header_params(value: str) -> Tuple[str, Dict[str, str]]:
    main, _, rest = value.partition(";")
    params = {}
    for m in _PARAM.finditer(";" + rest):
        v = m.group(2).strip()
        if len(v) >= 2 and v[0] == v[-1] == '"':
            v = re.sub(r"\\(.)", r"\1", v[1:-1])
        params[m.group(1).lower()] = v
    return main.strip().lower(), params


def _malformed() -> HttpError:
    return HttpError(400, "Malformed multipart body")


class _Pieces:
    """The body's bytes in a buffer filled a piece at a time."""

    def __init__(self, body):
        self._body = body
        self.buffer = bytearray()

    def more(self) -> bool:
        try:
            piece = self._body.read(_PIECE)
        except EOFError:
            raise HttpError(400, "Request body ended early")
        self.buffer += piece
        return bool(piece)

    def find(self, needle: bytes, start: int = 0, most: int = -1) -> int:
        """Where `needle` is, reading on until it is found; -1 when the body ends first, or
        when `most` bytes were looked through without it."""
        while True:
            at = self.buffer.find(needle, start)
            if at >= 0 or (0 <= most < len(self.buffer)) or not self.more():
                return at

    def take(self, count: int) -> bytes:
        taken = bytes(self.buffer[:count])
        del self.buffer[:count]
        return taken


def read_form(body, content_type: str, folder: Path) -> Tuple[Dict[str, str], Dict[str, List[UploadedFile]]]:
    """Reads the whole body: its text fields, and its files stored in `folder`. On a refusal
    the files made so far are removed; else the caller removes the ones it does not keep."""
    _, params = header_params(content_type)
    boundary = params.get("boundary", "")
    if not boundary or len(boundary) > 200:
        raise HttpError(400, "Multipart body without a boundary")
    delimiter = b"--" + boundary.encode("latin-1")
    fields: Dict[str, str] = {}
    files: Dict[str, List[UploadedFile]] = {}
    try:
        _read_parts(_Pieces(body), b"\r\n" + delimiter, fields, files, folder)
    except BaseException:
        discard(files)
        raise
    return fields, files


def discard(files: Dict[str, List[UploadedFile]]) -> None:
    """Removes the stored files of a form (those not moved elsewhere)."""
    for found in files.values():
        for upload in found:
            upload.path.unlink(missing_ok=True)


def _read_parts(pieces: _Pieces, separator: bytes, fields, files, folder: Path) -> None:
    delimiter = separator[2:]
    at = pieces.find(delimiter)  # a preamble before the first part is passed over
    if at < 0:
        raise _malformed()
    pieces.take(at + len(delimiter))
    count = 0
    while True:
        while len(pieces.buffer) < 2 and pieces.more():
            pass
        if pieces.buffer[:2] == b"--":
            return
        if pieces.buffer[:2] != b"\r\n":
            raise _malformed()
        count += 1
        if count > MAX_PARTS:
            raise HttpError(400, f"A form of more than {MAX_PARTS} parts")
        end = pieces.find(b"\r\n\r\n", 0, _MAX_PART_HEAD)
        if end < 0:
            raise _malformed()
        headers = {}
        for line in pieces.take(end + 4)[2:-4].decode("utf-8", "replace").split("\r\n"):
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        _, disp = header_params(headers.get("content-disposition", ""))
        name = disp.get("name")
        if name is None:
            raise HttpError(400, "Multipart part without a name")
        if "filename" in disp:
            upload = _store_part(pieces, separator, folder, name, disp["filename"], headers)
            files.setdefault(name, []).append(upload)
        else:
            at = pieces.find(separator, 0, MAX_FIELD + len(separator))
            if at > MAX_FIELD or (at < 0 and len(pieces.buffer) > MAX_FIELD):
                raise HttpError(400, f'The field "{name}" is too long')
            if at < 0:
                raise _malformed()
            fields[name] = pieces.take(at).decode("utf-8", "replace")
        pieces.take(len(separator))


def _store_part(pieces: _Pieces, separator: bytes, folder: Path, name: str, filename: str, headers) -> UploadedFile:
    """Writes the part's bytes to a new file as they come, keeping back only what may be the
    start of the separator that ends it."""
    folder.mkdir(parents=True, exist_ok=True)
    fd, path = tempfile.mkstemp(prefix="upload-", dir=folder)
    upload = UploadedFile(name, filename, headers.get("content-type", "application/octet-stream"), Path(path), 0)
    try:
        with os.fdopen(fd, "wb") as out:
            while True:
                at = pieces.buffer.find(separator)
                if at >= 0:
                    upload.size += out.write(pieces.take(at))
                    return upload
                keep = len(separator) - 1
                if len(pieces.buffer) > keep:
                    upload.size += out.write(pieces.take(len(pieces.buffer) - keep))
                if not pieces.more():
                    raise _malformed()
    except BaseException:
        upload.path.unlink(missing_ok=True)
        raise
