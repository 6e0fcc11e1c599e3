"""Crash-safe file writes and moves, and tolerant reads of the server's own records."""
import errno
import json
import os
import shutil
import tempfile
from contextlib import contextmanager
from pathlib import Path
from typing import Any, BinaryIO, Callable, Optional

from ..errors import HttpError
from ..turns import waits

_FULL = {errno.ENOSPC, errno.EDQUOT}


class DiskFull(HttpError):
    def __init__(self, what: str):
        super().__init__(507, f"The disk is full: {what} could not be saved")


_FULL_TEXTS = ("No space left on device", "Disk quota exceeded")  # as a child process reports it


def disk_full(err: BaseException) -> Optional[DiskFull]:
    """The worded refusal for a failure that came of a full disk (ours, or a child's), else None."""
    if isinstance(err, DiskFull):
        return err
    if isinstance(err, OSError) and err.errno in _FULL or any(t in str(err) for t in _FULL_TEXTS):
        return DiskFull("the result")
    return None


def size_text(limit: int) -> str:
    return f"{limit // (1024 * 1024)} MiB" if limit >= 1024 * 1024 else f"{limit // 1024} KiB"


class TooLarge(HttpError):
    def __init__(self, what: str, limit: int):
        super().__init__(413, f"{what} is larger than the limit of {size_text(limit)}")


@contextmanager
def saving(what: str):
    """Turns a full disk into an answer that says so; other failures pass unchanged."""
    try:
        yield
    except OSError as err:
        if err.errno in _FULL:
            raise DiskFull(what) from err
        raise


def _unlink_quietly(path) -> None:
    try:
        os.unlink(path)
    except OSError:
        pass


def _hidden_beside(target: Path, suffix: str):
    """A new hidden file in the target's folder; listings pass over names beginning with a dot."""
    return tempfile.mkstemp(prefix="." + target.name + ".", suffix=suffix, dir=str(target.parent))


def _write_beside(target: Path, suffix: str, mode: int, write: Callable[[BinaryIO], None]) -> None:
    """Writes through `write` to a hidden file beside the target, flushes it to the disk and
    renames it over the target, so the target name never shows half a file, even after a kill."""
    fd, tmp = _hidden_beside(target, suffix)
    try:
        os.fchmod(fd, mode)
        with os.fdopen(fd, "wb") as f:
            write(f)
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, target)
    except BaseException:
        _unlink_quietly(tmp)
        raise


@waits
def atomic_write_bytes(path: Path, data: bytes, mode: int = 0o644, what: Optional[str] = None) -> None:
    """Writes to a temporary file beside the target and renames it over, so a crash leaves
    either the old file or the new one, never half of one."""
    with saving(what or path.name):
        path.parent.mkdir(parents=True, exist_ok=True)
        _write_beside(path, ".tmp", mode, lambda f: f.write(data))


def atomic_write_json(path: Path, value: Any, mode: int = 0o644, what: Optional[str] = None) -> None:
    atomic_write_bytes(path, json.dumps(value, indent=1, sort_keys=True).encode("utf-8"), mode, what)


@waits
def move_file(source: Path, target: Path, what: Optional[str] = None, mode: int = 0o644) -> None:
    """Moves a finished file to its place. On one file system a rename does it at once; across
    file systems the bytes go to a hidden name beside the target, are flushed to the disk and
    only then renamed, so the target name never shows half a file, even after a kill."""
    with saving(what or target.name):
        try:
            os.rename(source, target)
            return
        except OSError as err:
            if err.errno != errno.EXDEV:
                raise
        with open(source, "rb") as src:
            _write_beside(target, ".part", mode, lambda out: shutil.copyfileobj(src, out, 1024 * 1024))
    os.unlink(source)


def clear_leftovers(folder: Path) -> None:
    """Removes the hidden half-written files that a killed writer left in `folder`."""
    try:
        with os.scandir(folder) as entries:
            for entry in entries:
                name = entry.name
                if name.startswith(".") and name.endswith((".tmp", ".part")) and entry.is_file(follow_symlinks=False):
                    _unlink_quietly(entry.path)
    except OSError:
        pass


def read_json(
    path: Path,
    default: Any,
    log: Optional[Callable[[str, str], None]] = None,
    expect: Callable[[Any], bool] = lambda value: isinstance(value, dict),
) -> Any:
    """The file's JSON value, or `default` when it is missing; a damaged file, or one whose
    value is not of the expected shape, is logged and skipped rather than stopping the server."""
    try:
        raw = path.read_bytes()
    except FileNotFoundError:
        return default
    except OSError as err:
        if log:
            log("warning", f"cannot read {path.name}: {err.strerror}")
        return default
    try:
        value = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        value = None
    if value is None or not expect(value):
        if log:
            log("warning", f"skipping damaged record {path.name}")
        return default
    return value
