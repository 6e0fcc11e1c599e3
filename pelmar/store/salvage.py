"""What can still be read of a damaged records database, carried into a new one row by row.

A damaged page loses the rows it held (and those under it), never its neighbours': a table is
read in key order until a read fails, then the next key whose read works is searched for
(wider steps, then halving back), and reading goes on from there. The rows a table lost are
told as the keys they lay between."""
import sqlite3
from pathlib import Path
from typing import Iterable, List, Optional, Tuple

from .damaged_file import readable_image

_LOWEST, _HIGHEST = -(2**63), 2**63 - 1
_DAMAGE = {sqlite3.SQLITE_CORRUPT, sqlite3.SQLITE_NOTADB, sqlite3.SQLITE_IOERR}


def is_damage(err: BaseException) -> bool:
    """Whether a database error comes of a damaged file (not of a lock, a full disk or ours)."""
    code = getattr(err, "sqlite_errorcode", None)
    if code is not None:
        return code & 0xFF in _DAMAGE
    return isinstance(err, sqlite3.DatabaseError) and ("malformed" in str(err) or "not a database" in str(err))


def _reads(probe) -> bool:
    try:
        probe()
        return True
    except sqlite3.DatabaseError as err:
        if not is_damage(err):
            raise
        return False


class TableCopy:
    """Copies one table of `src` into the same table of `dst` (the columns both have)."""

    def __init__(self, src: sqlite3.Connection, table: str, key: str, columns: List[str]):
        self.src, self.table, self.key = src, table, key
        self.dst: Optional[sqlite3.Connection] = None  # the new database, while rows are carried
        self.carried = 0
        self.lost: List[object] = []  # per gap, the last key read before it (None: at the start)
        self._carried_at_gap = -1
        carried = columns if key in columns else [key, *columns]
        self._select = f"SELECT {', '.join(carried)} FROM {table}"
        self._insert = f"INSERT OR IGNORE INTO {table} ({', '.join(carried)}) VALUES ({', '.join('?' * len(carried))})"
        self._key_at = carried.index(key)

    def _first_from(self, start):
        """The first key at or after `start`, None past the end; raises where the file is damaged."""
        row = self.src.execute(
            f"SELECT {self.key} FROM {self.table} WHERE {self.key} >= ? ORDER BY {self.key} LIMIT 1", (start,)
        ).fetchone()
        return None if row is None else row[0]

    def _read_from(self, start) -> Tuple[object, bool]:
        """Copies rows from `start` on; answers the key after the last one read and whether the
        end was reached."""
        last = None
        try:
            for row in self.src.execute(f"{self._select} WHERE {self.key} >= ? ORDER BY {self.key}", (start,)):
                self.dst.execute(self._insert, row)
                self.carried += 1
                last = row[self._key_at]
        except sqlite3.DatabaseError as err:
            if not is_damage(err):
                raise
            return last, False
        return last, True

    def run(self, lowest) -> None:
        start, before = lowest, None
        while start is not None:
            try:
                first = self._first_from(start)
            except sqlite3.DatabaseError as err:
                if not is_damage(err):
                    raise
                start = self._readable_after(start)
                self._gap(before)
                continue
            if first is None:
                return
            last, ended = self._read_from(first)
            if ended:
                return
            if last is None and not self._read_one(first):  # the row at `first` itself cannot be read
                self._gap(before)
            if last is None:
                last = first
            before = last
            start = self._after(last)

    def _read_one(self, key) -> bool:
        """Copies the row at `key` alone. A scan loses the row before a damaged page: the
        cursor steps on to the page before that row is handed over, so it is read by its key."""
        try:
            row = self.src.execute(f"{self._select} WHERE {self.key} = ?", (key,)).fetchone()
        except sqlite3.DatabaseError as err:
            if not is_damage(err):
                raise
            return False
        if row is None:
            return False
        self.dst.execute(self._insert, row)
        self.carried += 1
        return True

    def _gap(self, before) -> None:
        if self.carried != self._carried_at_gap:  # not the same gap, searched on
            self.lost.append(before)
            self._carried_at_gap = self.carried

    def _after(self, key):
        return key + 1 if isinstance(key, int) else key + "\x00"

    def _readable_after(self, bad):
        """The smallest key past `bad` from which a read works, or None when none does."""
        if not isinstance(bad, int):
            return self._readable_text_after(bad)
        step = 1
        while True:
            probe = min(bad + step, _HIGHEST)
            if _reads(lambda: self._first_from(probe)):
                break
            if probe == _HIGHEST:
                return None
            bad, step = probe, step * 2
        low, high = bad + 1, probe  # reads fail at `bad`, work at `high`
        while low < high:
            middle = (low + high) // 2
            if _reads(lambda: self._first_from(middle)):
                high = middle
            else:
                low = middle + 1
        return low

    def _readable_text_after(self, bad: str) -> Optional[str]:
        """For text keys: past every key that begins as `bad` does, on ever shorter beginnings."""
        for length in range(len(bad), 0, -1):
            head = bad[: length - 1]
            last = ord(bad[length - 1])
            if last >= 0x10FFFF:
                continue
            probe = head + chr(last + 1)
            if _reads(lambda: self._first_from(probe)):
                return probe
        return None

    def rows_by_key(self, keys: Iterable) -> int:
        """Looks the given keys up one by one (rows a scan could not reach); answers how many
        were found and carried."""
        found = 0
        for key in keys:
            try:
                row = self.src.execute(f"{self._select} WHERE {self.key} = ?", (key,)).fetchone()
            except sqlite3.DatabaseError as err:
                if not is_damage(err):
                    raise
                continue
            if row is not None and self.dst.execute(self._insert, row).rowcount:
                found += 1
        self.carried += found
        return found


# What the tables hold, as the log tells the user what was lost.
_HOLDS = {
    "entries": "settings, voices, styles, models and characters",
    "imported": "marks of older record files imported",
    "editor_projects": "editor projects",
    "storyboard_projects": "storyboard projects",
    "storyboard_shots": "storyboard shots",
    "outputs": "output records",
}


def _columns(conn: sqlite3.Connection, table: str) -> List[str]:
    return [row[1] for row in conn.execute(f"PRAGMA table_info({table})")]


def _has_rowid(conn: sqlite3.Connection, table: str) -> bool:
    try:
        conn.execute(f"SELECT rowid FROM {table} LIMIT 0")
        return True
    except sqlite3.OperationalError:
        return False


def _key_of(conn: sqlite3.Connection, table: str) -> str:
    if _has_rowid(conn, table):
        return "rowid"
    return next(row[1] for row in conn.execute(f"PRAGMA table_info({table})") if row[5] == 1)


class Salvage:
    """Carries every table of the damaged file at `source` into `fresh` (a new database with
    the schema made) in one transaction, and keeps the damaged file open for the rows a scan
    could not reach that callers can name (`by_key`)."""

    def __init__(self, source: str, fresh: sqlite3.Connection):
        self.source = source
        self.unreadable: Optional[str] = None  # why nothing at all could be read
        self.tables: dict = {}
        try:
            # Read from memory (the kept copy is one whole file, never opened in place, so
            # nothing is made beside it), its header counting the pages there are.
            self._src = sqlite3.connect(":memory:", isolation_level=None)
            self._src.deserialize(readable_image(Path(source).read_bytes()))
            self._src.execute("PRAGMA query_only = 1")
            kept = {row[0] for row in self._src.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
        except (sqlite3.DatabaseError, OSError) as err:
            self._src, kept = None, set()
            self.unreadable = str(err)
        tables = [row[0] for row in fresh.execute("SELECT name FROM sqlite_master WHERE type = 'table'")]
        fresh.execute("BEGIN")
        try:
            for table in tables:
                if table in kept:
                    self._carry(fresh, table)
            fresh.execute("COMMIT")
        except BaseException:
            fresh.execute("ROLLBACK")
            raise

    def _carry(self, fresh: sqlite3.Connection, table: str) -> None:
        columns = [c for c in _columns(fresh, table) if c in set(_columns(self._src, table))]
        key = _key_of(fresh, table)
        if key != "rowid" and key not in columns:
            return
        copy = TableCopy(self._src, table, key, columns)
        copy.dst = fresh
        copy.run(_LOWEST if key == "rowid" else "")
        self.tables[table] = copy

    def by_key(self, fresh: sqlite3.Connection, table: str, keys: Iterable) -> int:
        """Rows of `table` looked up by key in the damaged file (those the scan lost) and
        carried into `fresh`."""
        copy = self.tables.get(table)
        if copy is None or not copy.lost:
            return 0
        copy.dst = fresh
        fresh.execute("BEGIN")
        try:
            found = copy.rows_by_key(keys)
            fresh.execute("COMMIT")
        except BaseException:
            fresh.execute("ROLLBACK")
            raise
        return found

    def report(self) -> List[str]:
        """What was carried and what was lost, a line per table, for the log."""
        if self.unreadable is not None:
            return [f"nothing could be read of it ({self.unreadable})"]
        lines = []
        for table, copy in self.tables.items():
            what = _HOLDS.get(table, table)
            if not copy.lost:
                lines.append(f"{what}: all {copy.carried} carried over")
                continue
            gaps = ", ".join("rows at the start" if b is None else f"rows after {b!r}" for b in copy.lost)
            lines.append(f"{what}: {copy.carried} carried over, lost: {gaps}")
        return lines

    @property
    def lost_anything(self) -> bool:
        return self.unreadable is not None or any(copy.lost for copy in self.tables.values())

    def close(self) -> None:
        if self._src is not None:
            self._src.close()
            self._src = None
