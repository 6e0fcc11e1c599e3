"""Small persistent collections (saved voices, installed styles, style strengths, models,
characters), and the page's requests on one record of them."""
import re
import threading
from pathlib import Path
from typing import Optional

from ..errors import HttpError
from . import confine
from .files import atomic_write_json, read_json
from .shapes import Check, any_record


class JsonDict:
    """A dict saved as one JSON file under the data folder; entries that do not pass `valid`
    are skipped with a log line. A change reaches memory only once it is on the disk."""

    def __init__(self, root: Path, relative: str, log, valid: Check = any_record):
        self._root = root
        self._relative = relative
        self._lock = threading.RLock()
        try:
            raw = read_json(self._path(), {}, log)
        except confine.OutsideFolder as err:
            log("warning", err.detail)
            raw = {}
        self._data = {}
        for key, value in raw.items():
            if valid(value):
                self._data[key] = value
            else:
                log("warning", f"skipping damaged entry {key!r} in {Path(relative).name}")

    def _path(self) -> Path:
        return confine.within(self._root, *Path(self._relative).parts)

    def _save(self, data: dict) -> None:
        atomic_write_json(self._path(), data)
        self._data = data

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
            self._save({**self._data, key: value})

    def update(self, key, changes: dict) -> None:
        """Changes some fields of an entry, read and written under one lock."""
        with self._lock:
            self._save({**self._data, key: {**self._data[key], **changes}})

    def pop(self, key):
        with self._lock:
            data = dict(self._data)
            value = data.pop(key, None)
            self._save(data)
            return value


class RecordResource:
    """The records of a JsonDict as the page names them by key: a malformed key is refused
    (400), an unknown one not found (404)."""

    def __init__(
        self,
        records: JsonDict,
        missing: str,
        key_pattern: Optional["re.Pattern[str]"] = None,
        invalid: str = "Invalid key",
    ):
        self.records = records
        self._missing = missing
        self._pattern = key_pattern
        self._invalid = invalid

    def find(self, key: str) -> str:
        if self._pattern is not None and not self._pattern.match(key):
            raise HttpError(400, self._invalid)
        if key not in self.records:
            raise HttpError(404, self._missing)
        return key

    def patch(self, key: str, **changes) -> None:
        self.records.update(self.find(key), changes)

    def rename(self, key: str, name: str) -> None:
        self.patch(key, name=name)

    def delete(self, key: str) -> dict:
        return self.records.pop(self.find(key))
