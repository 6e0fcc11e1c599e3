"""The server's records in one SQLite database, <data>/records.db: one row per record, in
WAL mode, so readers never wait on a writer and a write touches only its own rows.

Every statement is parameterised. Writers take turns under one lock and keep their
transactions short; readers borrow a connection from a small pool. A commit is in the
write-ahead log before it returns, so a kill of the server loses no answered change (the log
is flushed to the disk at each checkpoint, not at every commit: a power cut may lose the last
moments, never the database's consistency), and a full disk rolls the transaction back and
answers 507 like every other write."""
import sqlite3
import threading
import time
from contextlib import contextmanager
from pathlib import Path
from typing import Callable, Iterator, List, Optional

from .files import DiskFull

FILE = "records.db"
_POOL = 32  # idle connections kept: opening one under load costs more than the query
_BUSY_MS = 30_000

_SCHEMA = """
CREATE TABLE IF NOT EXISTS entries (
    collection TEXT NOT NULL,
    key TEXT NOT NULL,
    body TEXT NOT NULL,
    PRIMARY KEY (collection, key)
);
CREATE TABLE IF NOT EXISTS imported (source TEXT PRIMARY KEY) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS editor_projects (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    duration REAL NOT NULL DEFAULT 0,
    clip_count INTEGER NOT NULL DEFAULT 0,
    document TEXT
);
CREATE TABLE IF NOT EXISTS storyboard_projects (
    id TEXT PRIMARY KEY,
    name TEXT,
    concept TEXT,
    mode TEXT,
    medium TEXT,
    status TEXT,
    stage TEXT,
    created_at TEXT,
    updated_at TEXT,
    shot_count INTEGER NOT NULL DEFAULT 0,
    body TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS storyboard_shots (
    project_id TEXT NOT NULL,
    shot_id TEXT NOT NULL,
    position INTEGER NOT NULL,
    body TEXT NOT NULL,
    PRIMARY KEY (project_id, shot_id)
);
CREATE INDEX IF NOT EXISTS shots_in_order ON storyboard_shots (project_id, position);
CREATE TABLE IF NOT EXISTS outputs (
    filename TEXT PRIMARY KEY,
    type TEXT,
    mode TEXT,
    submode TEXT,
    model TEXT,
    style TEXT,
    prompt TEXT,
    enhanced_prompt TEXT,
    aspect_ratio TEXT,
    camera_angle TEXT,
    character_ids TEXT,
    lyrics TEXT,
    log_file TEXT,
    created REAL
) WITHOUT ROWID;
"""


def _is_full(err: sqlite3.Error) -> bool:
    code = getattr(err, "sqlite_errorcode", None)
    return code is not None and code & 0xFF == sqlite3.SQLITE_FULL or "disk is full" in str(err)


class Database:
    def __init__(self, data_dir: Path, log: Callable[[str, str], None]):
        self.path = Path(data_dir) / FILE
        self._log = log
        self._idle: List[sqlite3.Connection] = []
        self._idle_lock = threading.Lock()
        self._writing = threading.Lock()
        self._clear_planted_links()
        try:
            self._prepare()
        except sqlite3.DatabaseError as err:
            self.close()
            self._set_aside(err)
            self._prepare()

    # --- opening --------------------------------------------------------------------------------

    def _clear_planted_links(self) -> None:
        """SQLite follows links; ours are plain files, so a link in their place was planted and
        is removed (the file it leads to is left as it is)."""
        for suffix in ("", "-wal", "-shm", "-journal"):
            place = self.path.with_name(FILE + suffix)
            if place.is_symlink():
                self._log("warning", f"removing the link planted as {place.name}")
                place.unlink()

    def _set_aside(self, err: Exception) -> None:
        """A damaged database is kept under another name for inspection, and a new one made."""
        aside = self.path.with_name(f"{FILE}.damaged-{int(time.time())}")
        self._log("error", f"the records database is damaged ({err}); kept as {aside.name}, starting afresh")
        for suffix in ("", "-wal", "-shm"):
            place = self.path.with_name(FILE + suffix)
            if place.exists():
                place.rename(aside.with_name(aside.name + suffix))

    def _prepare(self) -> None:
        with self._writing, self._connection() as conn:
            try:
                conn.execute("PRAGMA journal_mode=WAL")  # kept in the file for every later connection
                conn.executescript(_SCHEMA)
            except sqlite3.Error as err:
                if _is_full(err):
                    raise DiskFull("the records") from err
                raise

    def _open(self) -> sqlite3.Connection:
        self.path.parent.mkdir(parents=True, exist_ok=True)
        conn = sqlite3.connect(str(self.path), timeout=_BUSY_MS / 1000, isolation_level=None, check_same_thread=False)
        conn.execute("PRAGMA synchronous=NORMAL")
        conn.execute(f"PRAGMA busy_timeout={_BUSY_MS}")
        return conn

    @contextmanager
    def _connection(self) -> Iterator[sqlite3.Connection]:
        with self._idle_lock:
            conn = self._idle.pop() if self._idle else None
        if conn is None:
            conn = self._open()
        try:
            yield conn
        finally:
            with self._idle_lock:
                if len(self._idle) < _POOL:
                    self._idle.append(conn)
                    conn = None
            if conn is not None:
                conn.close()

    # --- use ------------------------------------------------------------------------------------

    def rows(self, sql: str, params: tuple = ()) -> list:
        with self._connection() as conn:
            return conn.execute(sql, params).fetchall()

    def row(self, sql: str, params: tuple = ()) -> Optional[tuple]:
        with self._connection() as conn:
            return conn.execute(sql, params).fetchone()

    @contextmanager
    def write(self, what: str) -> Iterator[sqlite3.Connection]:
        """One short transaction: committed when the block ends, rolled back when it raises.
        A full disk answers 507 naming `what`."""
        with self._writing, self._connection() as conn:
            try:
                conn.execute("BEGIN IMMEDIATE")
                yield conn
                conn.execute("COMMIT")
            except BaseException as err:
                if conn.in_transaction:
                    try:
                        conn.execute("ROLLBACK")
                    except sqlite3.Error:
                        pass
                if isinstance(err, sqlite3.Error) and _is_full(err):
                    raise DiskFull(what) from err
                raise

    def import_once(self, source: str, load: Callable[[], Optional[Callable[[sqlite3.Connection], None]]]) -> None:
        """Runs the import of an older record file once: `load` reads the file and gives the
        step that writes its rows (None when there is nothing to import); the mark that it was
        done is written in the same transaction, so a kill midway imports it again whole."""
        if self.row("SELECT 1 FROM imported WHERE source = ?", (source,)):
            return
        step = load()
        with self.write(f"the records of {source}") as db:
            if db.execute("SELECT 1 FROM imported WHERE source = ?", (source,)).fetchone():
                return
            if step is not None:
                step(db)
            db.execute("INSERT INTO imported (source) VALUES (?)", (source,))

    def close(self) -> None:
        with self._idle_lock:
            idle, self._idle = self._idle, []
        for conn in idle:
            conn.close()
