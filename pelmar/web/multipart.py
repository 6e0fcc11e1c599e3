"""multipart/form-data parsing for uploads (the standard library's cgi module is gone)."""
import re
from typing import Dict, List, Tuple

from .router import HttpError, UploadedFile

_PARAM = re.compile(r';\s*([A-Za-z0-9_*-]+)\s*=\s*("(?:[^"\\]|\\.)*"|[^;]*)')


def header_params(value: str) -> Tuple[str, Dict[str, str]]:
    main, _, rest = value.partition(";")
    params = {}
    for m in _PARAM.finditer(";" + rest):
        v = m.group(2).strip()
        if len(v) >= 2 and v[0] == v[-1] == '"':
            v = re.sub(r"\\(.)", r"\1", v[1:-1])
        params[m.group(1).lower()] = v
    return main.strip().lower(), params


def parse(body: bytes, content_type: str) -> Tuple[Dict[str, str], Dict[str, List[UploadedFile]]]:
    _, params = header_params(content_type)
    boundary = params.get("boundary", "")
    if not boundary or len(boundary) > 200:
        raise HttpError(400, "Multipart body without a boundary")
    delimiter = b"--" + boundary.encode("latin-1")
    fields: Dict[str, str] = {}
    files: Dict[str, List[UploadedFile]] = {}
    pos = body.find(delimiter)
    if pos < 0:
        raise HttpError(400, "Malformed multipart body")
    while True:
        pos += len(delimiter)
        if body[pos : pos + 2] == b"--":
            return fields, files
        if body[pos : pos + 2] != b"\r\n":
            raise HttpError(400, "Malformed multipart body")
        head_end = body.find(b"\r\n\r\n", pos)
        nxt = body.find(b"\r\n" + delimiter, pos)
        if head_end < 0 or nxt < 0 or head_end > nxt:
            raise HttpError(400, "Malformed multipart body")
        headers = {}
        for line in body[pos + 2 : head_end].decode("utf-8", "replace").split("\r\n"):
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        data = body[head_end + 4 : nxt]
        _, disp = header_params(headers.get("content-disposition", ""))
        name = disp.get("name")
        if name is None:
            raise HttpError(400, "Multipart part without a name")
        if "filename" in disp:
            files.setdefault(name, []).append(
                UploadedFile(name, disp["filename"], headers.get("content-type", "application/octet-stream"), data)
            )
        else:
            fields[name] = data.decode("utf-8", "replace")
        pos = nxt + 2
