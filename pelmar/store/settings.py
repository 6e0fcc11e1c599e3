"""Server-side settings (the output folder) and the catalogue token."""
import os
import threading
from pathlib import Path

from ..errors import HttpError
from . import confine
from .files import atomic_write_bytes, atomic_write_json, read_json


class Settings:
    def __init__(self, data_dir: Path, log):
        self._root = data_dir
        self._default_output = data_dir / "outputs"
        self._lock = threading.Lock()
        try:
            self._values = read_json(self._path(), {}, log)
        except confine.OutsideFolder as err:
            log("warning", err.detail)
            self._values = {}
        out = self._values.get("output_dir")
        if not isinstance(out, str) or not os.path.isabs(out):
            self._values["output_dir"] = str(self._default_output)

    def _path(self) -> Path:
        return confine.within(self._root, "settings.json")

    @property
    def output_dir(self) -> Path:
        return Path(self._values["output_dir"])

    def as_dict(self) -> dict:
        with self._lock:
            return {"output_dir": self._values["output_dir"]}

    def set_output_dir(self, value) -> str:
        if not isinstance(value, str) or not value.strip():
            raise HttpError(400, "output_dir must be a folder path")
        path = Path(os.path.expanduser(value.strip()))
        if not path.is_absolute():
            raise HttpError(400, "The save location must be an absolute path")
        try:
            path.mkdir(parents=True, exist_ok=True)
        except OSError as err:
            raise HttpError(400, f"Cannot create the folder: {err.strerror}")
        if not path.is_dir() or not os.access(path, os.W_OK):
            raise HttpError(400, "The folder is not writable")
        with self._lock:
            # On the disk first: a save location that could not be stored is not taken up.
            values = {**self._values, "output_dir": str(path.resolve())}
            atomic_write_json(self._path(), values, what="the new save location")
            self._values = values
            return values["output_dir"]


class TokenStore:
    """The catalogue token, kept in a file only the user can read; it is never logged and
    never sent back (the page only learns whether one is set)."""

    def __init__(self, data_dir: Path):
        self._root = data_dir

    def _path(self) -> Path:
        return confine.within(self._root, "secrets", "civitai_token")

    def _existing(self):
        return confine.existing_file(self._root, "secrets", "civitai_token")

    def has_token(self) -> bool:
        path = self._existing()
        try:
            return path is not None and path.stat().st_size > 0
        except OSError:
            return False

    def token(self) -> str:
        path = self._existing()
        try:
            return path.read_text("utf-8").strip() if path else ""
        except OSError:
            return ""

    def save(self, token) -> None:
        if not isinstance(token, str) or len(token) > 4096:
            raise HttpError(400, "token must be text")
        token = token.strip()
        path = self._path()
        if not token:
            try:
                path.unlink()
            except FileNotFoundError:
                pass
            return
        path.parent.mkdir(mode=0o700, parents=True, exist_ok=True)
        os.chmod(path.parent, 0o700)
        atomic_write_bytes(path, token.encode("utf-8"), mode=0o600, what="the catalogue token")
