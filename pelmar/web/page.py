"""The built page: its files by path, and the single-page app for the page's own routes."""
import os
import stat
from pathlib import Path
from typing import Tuple
from urllib.parse import unquote

from ..errors import HttpError


def page_file(dist: Path, path: str) -> Tuple[Path, str]:
    """The file of the built page (whose real place is `dist`) that answers `path`, and its
    Cache-Control."""
    rel = unquote(path).lstrip("/") or "index.html"
    if "\x00" in rel:
        raise HttpError(400, "Invalid path")
    target = dist / rel
    if ".." in target.parts:
        target = target.resolve()  # the place it names, for the rules below
    if not _inside(dist, target):  # through a link, somewhere else
        raise HttpError(404, "Not found")
    if _is_file(target):
        return target, _cache_for(target, dist)
    index = dist / "index.html"
    if "." in rel.rsplit("/", 1)[-1] and rel != "index.html":
        raise HttpError(404, "Not found")
    if not index.is_file():
        raise HttpError(503, "The studio page is not built yet: run make build")
    # Page routes without an extension all get the single-page app.
    return index, "no-cache"


def _inside(dist: Path, path: Path) -> bool:
    """Whether the real place of `path` is under `dist` (a real place itself). Most paths
    have no link below `dist`, which a few lstat calls tell; the others are resolved."""
    base = os.fspath(dist).rstrip(os.sep) + os.sep
    text = os.fspath(path)
    if not text.startswith(base):
        return False
    current = base
    for part in text[len(base) :].split(os.sep):
        current = os.path.join(current, part)
        try:
            if stat.S_ISLNK(os.lstat(current).st_mode):
                return os.path.realpath(path).startswith(base)
        except (OSError, ValueError):
            return True  # nothing there, so no link further down (and no file to send)
    return True


def _cache_for(target: Path, dist: Path) -> str:
    if (dist / "assets") in target.parents:
        return "public, max-age=31536000, immutable"  # file names carry a content hash
    return "no-cache"


def _is_file(path: Path) -> bool:
    try:
        return path.is_file()
    except (OSError, ValueError):  # a name too long for the file system cannot be a file of ours
        return False
