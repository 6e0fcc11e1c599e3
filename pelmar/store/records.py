"""Small persistent collections (saved voices, installed styles, style strengths, models,
characters), and the page's requests on one record of them."""
import json
import re
import threading
from pathlib import Path
from typing import Optional

from ..errors import HttpError
from . import confine
from .database import Database
from .files import TooLarge, read_json
from .shapes import Check, any_record


MAX_RECORD_BYTES = 1024 * 1024


def encode(value) -> str:
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def import_json_file(db: Database, root: Path, relative: str, log, rows) -> None:
    """Imports an older JSON record file once (`rows` turns its value into rows on the
    database connection given); the file itself is left as it is."""

    def load():
        try:
            raw = read_json(confine.within(root, *Path(relative).parts), None, log)
        except confine.OutsideFolder as err:
            log("warning", err.detail)
            raw = None
        if raw is None:
            return None
        log("info", f"importing {relative} into the records database")
        return lambda conn: rows(conn, raw)

    db.import_once(relative, load)


class Collection:
    """A small collection of records by key, one database row each, kept in memory as well
    (only this server writes them). Rows that do not pass `valid` are skipped with a log line.
    A change reaches memory only once it is committed. An older JSON file of the collection
    (`legacy`, relative to the data folder) is imported once."""

    def __init__(self, db: Database, name: str, log, valid: Check = any_record, legacy: Optional[str] = None):
        self._db = db
        self._name = name
        self._lock = threading.RLock()
        if legacy is not None:
            import_json_file(db, db.path.parent, legacy, log, self._import_rows)
        source = Path(legacy or name).name
        self._data = {}
        for key, body in db.rows("SELECT key, body FROM entries WHERE collection = ? ORDER BY rowid", (name,)):
            try:
                value = json.loads(body)
            except ValueError:
                value = _DAMAGED
            if value is not _DAMAGED and valid(value):
                self._data[key] = value
            else:
                log("warning", f"skipping damaged entry {key!r} in {source}")

    def _import_rows(self, conn, raw: dict) -> None:
        for key, value in raw.items():
            conn.execute(
                _UPSERT,
                (self._name, str(key), encode(value)),
            )

    def _store(self, key, value) -> None:
        body = encode(value)
        if len(body) > MAX_RECORD_BYTES:
            raise TooLarge("The record", MAX_RECORD_BYTES)
        with self._db.write(f"the {self._name}") as conn:
            conn.execute(
                _UPSERT,
                (self._name, key, body),
            )
        self._data[key] = value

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
            self._store(key, value)

    def update(self, key, changes: dict) -> None:
        """Changes some fields of an entry, read and written under one lock."""
        with self._lock:
            self._store(key, {**self._data[key], **changes})

    def pop(self, key):
        with self._lock:
            with self._db.write(f"the {self._name}") as conn:
                conn.execute("DELETE FROM entries WHERE collection = ? AND key = ?", (self._name, key))
            return self._data.pop(key, None)


_DAMAGED = object()
# A changed record keeps its row, and so its place in the collection's order.
_UPSERT = (
    "INSERT INTO entries (collection, key, body) VALUES (?, ?, ?) "
    "ON CONFLICT (collection, key) DO UPDATE SET body = excluded.body"
)


class RecordResource:
    """The records of a Collection as the page names them by key: a malformed key is refused
    (400), an unknown one not found (404)."""

    def __init__(
        self,
        records: Collection,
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
