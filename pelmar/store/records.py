"""Small persistent collections (saved voices, installed styles, style strengths, models)."""
import threading
from pathlib import Path

from .files import atomic_write_json, read_json


class JsonDict:
    """A dict saved as one JSON file; entries whose value is not of `kinds` are skipped."""

    def __init__(self, path: Path, log, kinds=(dict,)):
        self._path = path
        self._lock = threading.RLock()
        raw = read_json(path, {}, log)
        self._data = {}
        for key, value in raw.items():
            if isinstance(value, kinds) and not (isinstance(value, bool) and bool not in kinds):
                self._data[key] = value
            else:
                log("warning", f"skipping damaged entry {key!r} in {path.name}")

    def get(self, key, default=None):
        with self._lock:
            return self._data.get(key, default)

    def values(self):
        with self._lock:
            return list(self._data.values())

    def items(self):
        with self._lock:
            return list(self._data.items())

    def __contains__(self, key) -> bool:
        with self._lock:
            return key in self._data

    def put(self, key, value) -> None:
        with self._lock:
            self._data[key] = value
            atomic_write_json(self._path, self._data)

    def pop(self, key):
        with self._lock:
            value = self._data.pop(key, None)
            atomic_write_json(self._path, self._data)
            return value
