"""Server-side settings (the output folder) and the catalogue token."""
import os
import threading
import unicodedata
from pathlib import Path

from ..errors import HttpError
from . import confine
from .database import Database
from .files import atomic_write_bytes
from .records import Collection

OUTPUTS = "outputs"
# Folders of the system itself, never a place for the user's files.
_SYSTEM_FOLDERS = ("/proc", "/sys", "/dev", "/run")


def _has_controls(text: str) -> bool:
    return any(unicodedata.category(ch) in ("Cc", "Cf", "Zl", "Zp") for ch in text)


def _under(path: str, folder: str) -> bool:
    return path == folder or path.startswith(folder.rstrip(os.sep) + os.sep)


class Settings:
    def __init__(self, db: Database, data_dir: Path, log):
        self._root = Path(data_dir)
        self._default_output = self._root / OUTPUTS
        self._lock = threading.Lock()
        self._values = Collection(db, "settings", log, lambda value: True, legacy="settings.json")
        out = self._values.get("output_dir")
        if not isinstance(out, str) or not os.path.isabs(out):
            out = str(self._default_output)
        self._output_dir = out

    @property
    def output_dir(self) -> Path:
        return Path(self._output_dir)

    def as_dict(self) -> dict:
        return {"output_dir": self._output_dir}

    def refusal(self, real: str):
        """Why a folder (its real place) cannot hold the outputs, or None when it can."""
        if real == os.sep or any(_under(real, f) for f in _SYSTEM_FOLDERS):
            return "The save location cannot be a folder of the system"
        data = os.path.realpath(self._root)
        # The outputs folder itself, not where a link in its place leads.
        if _under(real, data) and real != os.path.join(data, OUTPUTS):
            # The data folder's own folders (tmp/ is emptied at every start, others hold records).
            return "The save location cannot be one of the studio's own folders"
        return None

    def set_output_dir(self, value) -> str:
        if not isinstance(value, str) or not value.strip():
            raise HttpError(400, "output_dir must be a folder path")
        if _has_controls(value):
            raise HttpError(400, "The save location must not hold control characters")
        path = Path(os.path.expanduser(value.strip()))
        if not path.is_absolute():
            raise HttpError(400, "The save location must be an absolute path")
        reason = self.refusal(os.path.realpath(path))
        if reason:
            raise HttpError(400, reason)
        try:
            path.mkdir(parents=True, exist_ok=True)
        except OSError as err:
            raise HttpError(400, f"Cannot create the folder: {err.strerror}")
        real = os.path.realpath(path)
        reason = self.refusal(real)  # again, now that every link on the way exists
        if reason:
            raise HttpError(400, reason)
        if not os.path.isdir(real) or not os.access(real, os.W_OK | os.X_OK):
            raise HttpError(400, "The folder is not writable")
        with self._lock:
            # On the disk first: a save location that could not be stored is not taken up.
            self._values.put("output_dir", real)
            self._output_dir = real
            return real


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
