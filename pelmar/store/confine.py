"""Paths under our own folders (the data folder, the save location). Every link on the way
is resolved, and a path whose real place lies outside the folder is refused, so a link
planted in one of them never lets a read or a write reach some other file."""
import os
import stat
from pathlib import Path
from typing import Optional

from ..errors import HttpError


class OutsideFolder(HttpError):
    def __init__(self, relative: str):
        super().__init__(403, f"Refused: {relative} leads outside the studio's folders through a link")


def _no_link_below(root: str, path: str) -> bool:
    """True when `path` lies lexically under `root` and no step below `root` is a link: then
    its real place is under the root's, whatever the root itself is. This costs a few lstat
    calls where resolving the whole path costs one per step from /."""
    prefix = root.rstrip(os.sep) + os.sep
    if not path.startswith(prefix):
        return False
    parts = path[len(prefix) :].split(os.sep)
    if ".." in parts:
        return False
    current = root
    for part in parts:
        if not part or part == ".":
            continue
        current = os.path.join(current, part)
        try:
            if stat.S_ISLNK(os.lstat(current).st_mode):
                return False
        except OSError:
            return True  # nothing there yet, so no link further down
    return True


def is_inside(root: Path, path: Path) -> bool:
    """Whether the real place of `path` (which need not exist yet) is `root` or under it."""
    if _no_link_below(os.fspath(root), os.fspath(path)):
        return True
    base = os.path.realpath(root)
    real = os.path.realpath(path)
    return real == base or real.startswith(base.rstrip(os.sep) + os.sep)


def within(root: Path, *parts: str) -> Path:
    """`root` joined with `parts`, once its real place is known to be inside `root`. The path
    comes back as joined (not resolved), so names and link removal stay as the caller meant."""
    path = Path(root).joinpath(*parts)
    if not is_inside(root, path):
        raise OutsideFolder("/".join(parts))
    return path


def existing_file(root: Path, *parts: str) -> Optional[Path]:
    """The file at `root`/`parts`, or None when there is none or it really lies elsewhere,
    which the caller answers as "not found"."""
    path = Path(root).joinpath(*parts)
    if not path.is_file() or not is_inside(root, path):
        return None
    return path
