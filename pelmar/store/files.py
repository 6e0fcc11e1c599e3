"""Crash-safe file writes and tolerant reads of the server's own records."""
import json
import os
import tempfile
from pathlib import Path
from typing import Any, Callable, Optional


def atomic_write_bytes(path: Path, data: bytes, mode: int = 0o644) -> None:
    """Writes to a temporary file beside the target and renames it over, so a crash leaves
    either the old file or the new one, never half of one."""
    path.parent.mkdir(parents=True, exist_ok=True)
    fd, tmp = tempfile.mkstemp(prefix="." + path.name + ".", suffix=".tmp", dir=str(path.parent))
    try:
        os.fchmod(fd, mode)
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, path)
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise


def atomic_write_json(path: Path, value: Any, mode: int = 0o644) -> None:
    atomic_write_bytes(path, json.dumps(value, indent=1, sort_keys=True).encode("utf-8"), mode)


def read_json(path: Path, default: Any, log: Optional[Callable[[str, str], None]] = None,
              expect: type = dict) -> Any:
    """The file's JSON value, or `default` when it is missing; a damaged file is logged and
    skipped rather than stopping the server."""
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
    if not isinstance(value, expect):
        if log:
            log("warning", f"skipping damaged record {path.name}")
        return default
    return value
