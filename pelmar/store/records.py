"""Small persistent collections (saved voices, installed styles, style strengths, models,
characters), and the page's requests on one record of them."""
import copy
import json
import re
import threading
from pathlib import Path
from typing import Callable, Optional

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
    A change reaches memory only once it is committed, in the order of the commits. Readers
    take no lock: the records in memory are a mapping replaced whole at each commit, never
    changed in place, so a reader never waits on a write. Writers of one collection take
    turns only to hand their change to the database (a change of a record is made on the
    newest one handed, committed or not), never for the commit itself. An older JSON file of
    the collection (`legacy`, relative to the data folder) is imported once."""

    def __init__(self, db: Database, name: str, log, valid: Check = any_record, legacy: Optional[str] = None):
        self._db = db
        self._name = name
        self._lock = threading.Lock()  # writers, to hand their changes over in order
        self._handed = {}  # key: (newest value handed, or _GONE; its write) while not all are committed
        if legacy is not None:
            import_json_file(db, db.path.parent, legacy, log, self._import_rows)
        source = Path(legacy or name).name
        data = {}
        for key, body in db.rows("SELECT key, body FROM entries WHERE collection = ? ORDER BY rowid", (name,)):
            try:
                value = json.loads(body)
            except ValueError:
                value = _DAMAGED
            if value is not _DAMAGED and valid(value):
                data[key] = value
            else:
                log("warning", f"skipping damaged entry {key!r} in {source}")
        self._data = data
        self.version = 0  # counts the commits, for what readers make of the records and keep

    def _import_rows(self, conn, raw: dict) -> None:
        for key, value in raw.items():
            conn.execute(
                _UPSERT,
                (self._name, str(key), encode(value)),
            )

    # --- readers: the committed records ---------------------------------------------------------

    def get(self, key, default=None):
        return self._data.get(key, default)

    def values(self):
        return list(self._data.values())

    def items(self):
        return list(self._data.items())

    def __contains__(self, key) -> bool:
        return key in self._data

    # --- writers ----------------------------------------------------------------------------------

    def _committed(self, key, value) -> None:
        """In the writer, after the commit: the records in memory as the database has them."""
        data = dict(self._data)
        if value is _GONE:
            data.pop(key, None)
        else:
            data[key] = value
        self._data = data
        self.version += 1

    def _hand(self, key, make: Callable[[object], object], made_on_newest: bool = True):
        """Hands the change of one record to the database and waits for its commit: `make`
        gets the newest value (None when there is none) and gives the new one (or _GONE). A
        change made on the newest fails when the write of that one fails."""
        with self._lock:
            newest, before = self._handed.get(key, (self._data.get(key), None))
            value = make(None if newest is _GONE else newest)
            if value is _GONE:
                sql, params = "DELETE FROM entries WHERE collection = ? AND key = ?", (self._name, key)
            else:
                body = encode(value)
                if len(body) > MAX_RECORD_BYTES:
                    raise TooLarge("The record", MAX_RECORD_BYTES)
                sql, params = _UPSERT, (self._name, key, body)
            write = self._db.submit(
                f"the {self._name}",
                lambda conn: conn.execute(sql, params),
                then=lambda _: self._committed(key, value),
                after=before if made_on_newest else None,
            )
            self._handed[key] = (value, write)
        try:
            write.wait()
        finally:
            with self._lock:
                if self._handed.get(key, (None, None))[1] is write:
                    del self._handed[key]  # the newest is committed (or failed): memory is the database
        return newest

    def put(self, key, value) -> None:
        self._hand(key, lambda _: value, made_on_newest=False)

    def change(self, key, edit: Callable[[dict], None]) -> dict:
        """Runs `edit` on a copy of the newest record and stores it; KeyError when there is
        none. Answers the stored record."""
        made = []

        def step(newest):
            if newest is None:
                raise KeyError(key)
            record = copy.deepcopy(newest)
            edit(record)
            made.append(record)
            return record

        self._hand(key, step)
        return made[0]

    def update(self, key, changes: dict) -> None:
        """Changes some fields of an entry."""
        self._hand(key, lambda newest: {**_existing(key, newest), **changes})

    def pop(self, key):
        return self._hand(key, lambda _: _GONE, made_on_newest=False)


def _existing(key, value):
    if value is None:
        raise KeyError(key)
    return value


_GONE = object()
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
        try:
            self.records.update(self.find(key), changes)
        except KeyError:  # deleted meanwhile
            raise HttpError(404, self._missing)

    def rename(self, key: str, name: str) -> None:
        self.patch(key, name=name)

    def delete(self, key: str) -> dict:
        return self.records.pop(self.find(key))
