"""The server's records in one SQLite database, <data>/records.db: one row per record, in
WAL mode, so readers never wait on a writer and a write touches only its own rows.

Every statement is parameterised. Readers borrow a connection from a small pool and take no
lock of ours. Every write is a step (a function of a connection) run by one writer thread:
it takes all the steps waiting, runs them in order in one transaction, each within a
savepoint of its own (a step that raises is undone alone, and its caller gets the error),
and commits them together (group commit), so a hundred waiting writes cost one commit and no
writer waits on another for the database's lock. A write returns once its commit is in the
write-ahead log, so a kill of the server loses no answered change (the log is flushed to the
disk at each checkpoint, not at every commit: a power cut may lose the last moments, never the
database's consistency), and a full disk rolls the write back and answers 507 like every
other write. Another program holding the database's write lock makes a write wait a few
seconds at most, then answer 503 with the reason.

At start the database is checked (SQLite's quick check). A damaged one is kept aside, and
what can still be read of it is carried into a new one row by row (`salvage.py`); a read
or write that meets damage later answers 500 with the reason, and the other rows serve on."""
import sqlite3
import threading
import time
from contextlib import contextmanager
from pathlib import Path
from typing import Any, Callable, Iterator, List, Optional

from ..errors import HttpError
from ..turns import step_aside
from .damaged_file import keep_aside
from .files import DiskFull
from .salvage import Salvage, is_damage

FILE = "records.db"
_POOL = 32  # idle connections kept: opening one under load costs more than the query
_BUSY_MS = 30_000  # readers: in WAL mode only a rare recovery makes them wait
_WRITE_LOCK_MS = 3_000  # the writer, for a lock another program holds
_BATCH = 256  # the most writes one commit takes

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


def _is_locked(err: sqlite3.Error) -> bool:
    code = getattr(err, "sqlite_errorcode", None)
    return code is not None and code & 0xFF in (sqlite3.SQLITE_BUSY, sqlite3.SQLITE_LOCKED)


class Locked(HttpError):
    def __init__(self, what: str):
        super().__init__(503, f"The records database is locked by another program: {what} could not be saved")


class Damaged(HttpError):
    def __init__(self, what: str, err: BaseException, reading: bool = False):
        done = "read" if reading else "saved"
        super().__init__(500, f"The records database is damaged ({err}): {what} could not be {done}")


class Write:
    """A step handed to the writer. `wait()` answers the step's value once its commit is in
    the log, or raises what went wrong."""

    __slots__ = ("what", "step", "then", "after", "value", "error", "done")

    def __init__(self, what: str, step, then, after: Optional["Write"]):
        self.what = what
        self.step = step
        self.then = then
        self.after = after
        self.value = None
        self.error: Optional[BaseException] = None
        self.done = threading.Event()

    def wait(self):
        if not self.done.is_set():
            step_aside()  # the request loop goes on while the commit is waited for
            self.done.wait()
        if self.error is not None:
            raise self.error
        return self.value


def _following(err: BaseException, what: str) -> BaseException:
    """The error of a write whose change was made on top of one that failed."""
    if isinstance(err, DiskFull):
        return DiskFull(what)
    if isinstance(err, HttpError):
        return HttpError(err.status, err.detail)
    return RuntimeError(f"{what} was not saved: the change before it failed ({err})")


class Database:
    def __init__(self, data_dir: Path, log: Callable[[str, str], None]):
        self.path = Path(data_dir) / FILE
        self._log = log
        self._idle: List[sqlite3.Connection] = []
        self._idle_lock = threading.Lock()
        self._waiting: List[Write] = []
        self._wake = threading.Condition(threading.Lock())
        self._closing = False
        self.salvage: Optional[Salvage] = None  # what was read of a damaged database, until done
        self.lost_records: Optional[str] = None  # said to the page when a damaged one lost rows
        self._clear_planted_links()
        try:
            self._prepare()
            damage = self._damage()
        except sqlite3.DatabaseError as err:
            damage = str(err)
        if damage is not None:
            self.close()
            aside = self._set_aside(damage)
            self._prepare()
            with self._connection() as conn:
                self.salvage = Salvage(str(aside), conn)
        self._writer_conn = self._open(_WRITE_LOCK_MS)
        self._writer = threading.Thread(target=self._write_steps, name="pelmar-records", daemon=True)
        self._writer.start()

    # --- opening --------------------------------------------------------------------------------

    def _clear_planted_links(self) -> None:
        """SQLite follows links; ours are plain files, so a link in their place was planted and
        is removed (the file it leads to is left as it is)."""
        for suffix in ("", "-wal", "-shm", "-journal"):
            place = self.path.with_name(FILE + suffix)
            if place.is_symlink():
                self._log("warning", f"removing the link planted as {place.name}")
                place.unlink()

    def _damage(self) -> Optional[str]:
        """What SQLite's quick check finds wrong with the database, or None."""
        with self._connection() as conn:
            found = [row[0] for row in conn.execute("PRAGMA quick_check")]
        return None if found == ["ok"] else "; ".join(found[:3])

    def _set_aside(self, damage: str) -> Path:
        """A damaged database is kept under another name for inspection, and a new one made."""
        aside = self.path.with_name(f"{FILE}.damaged-{int(time.time())}")
        self._log(
            "error", f"the records database is damaged ({damage}); kept as {aside.name}, carrying what can be read"
        )
        keep_aside(self.path, aside)
        return aside

    def salvaged_rows(self, table: str, keys) -> int:
        """Rows the carrying over lost, looked up by key in the damaged database (outputs
        whose files are on disk); answers how many were found."""
        if self.salvage is None:
            return 0
        with self._connection() as conn:
            return self.salvage.by_key(conn, table, keys)

    def end_salvage(self) -> None:
        """Logs what a damaged database lost, once the stores have taken what they could."""
        salvage, self.salvage = self.salvage, None
        if salvage is None:
            return
        salvage.close()
        for line in salvage.report():
            self._log("warning" if "lost" in line or "nothing" in line else "info", f"records carried over: {line}")
        if salvage.lost_anything:
            self.lost_records = (
                "Some records could not be read: the records database was damaged. "
                f"What could be read was kept; the damaged file is {Path(salvage.source).name} in the data folder."
            )

    def _prepare(self) -> None:
        with self._connection() as conn:
            try:
                conn.execute("PRAGMA journal_mode=WAL")  # kept in the file for every later connection
                conn.executescript(_SCHEMA)
            except sqlite3.Error as err:
                if _is_full(err):
                    raise DiskFull("the records") from err
                raise

    def _open(self, busy_ms: int = _BUSY_MS) -> sqlite3.Connection:
        self.path.parent.mkdir(parents=True, exist_ok=True)
        conn = sqlite3.connect(str(self.path), timeout=busy_ms / 1000, isolation_level=None, check_same_thread=False)
        conn.execute("PRAGMA synchronous=NORMAL")
        conn.execute(f"PRAGMA busy_timeout={busy_ms}")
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
        with self._reading() as conn:
            return conn.execute(sql, params).fetchall()

    def row(self, sql: str, params: tuple = ()) -> Optional[tuple]:
        with self._reading() as conn:
            return conn.execute(sql, params).fetchone()

    @contextmanager
    def _reading(self) -> Iterator[sqlite3.Connection]:
        try:
            with self._connection() as conn:
                yield conn
        except sqlite3.DatabaseError as err:
            if is_damage(err):
                raise Damaged("the records", err, reading=True) from err
            raise

    def submit(
        self,
        what: str,
        step: Callable[[sqlite3.Connection], Any],
        then: Optional[Callable[[Any], None]] = None,
        after: Optional[Write] = None,
    ) -> Write:
        """Hands `step` to the writer, to run on its connection within the next commit, and
        returns at once; the answer's `wait()` gives the step's value once that commit is in
        the log. When the step raises, its changes are undone and `wait()` raises the error;
        a full disk answers 507 naming `what`. `then(value)` runs in the writer after the
        commit, before `wait()` returns, in the order of the commits (for what is kept in
        memory of the rows). With `after`, a write this change was made on top of, the step
        does not run when that one failed, and fails alike. A step touches the database only
        (it may run again when a later step of its batch breaks the transaction)."""
        if threading.current_thread() is self._writer:
            raise RuntimeError("a write step cannot wait for another write")
        job = Write(what, step, then, after)
        with self._wake:
            if self._closing:
                raise sqlite3.ProgrammingError("the records database is closed")
            self._waiting.append(job)
            self._wake.notify()
        return job

    def write(self, what: str, step: Callable[[sqlite3.Connection], Any], then=None, after=None):
        """`submit`, and the wait for its commit."""
        return self.submit(what, step, then, after).wait()

    def _write_steps(self) -> None:
        while True:
            with self._wake:
                while not self._waiting and not self._closing:
                    self._wake.wait()
                if not self._waiting:
                    return
                batch, self._waiting = self._waiting[:_BATCH], self._waiting[_BATCH:]
            try:
                self._commit(batch)
                for job in batch:
                    if job.error is None and job.then is not None:
                        try:
                            job.then(job.value)
                        except Exception as err:  # memory of the rows: the commit stands
                            self._log("error", f"after saving {job.what}: {err!r}")
            except BaseException as err:  # a fault of ours: no caller is left waiting
                self._roll_back(self._writer_conn)
                for job in batch:
                    if job.error is None:
                        job.error = RuntimeError(f"{job.what} was not saved: {err!r}")
            finally:
                for job in batch:
                    job.step = job.then = job.after = None  # a chain of writes is not kept alive
                    job.done.set()

    def _commit(self, batch: List[Write]) -> None:
        """Runs the steps in one transaction and commits them. A step that raises is rolled
        back to its savepoint (a step alone, with the transaction); one whose error ended the
        whole transaction (SQLite may roll back on a full disk) is left out and the others
        run again in a new one."""
        conn = self._writer_conn
        while batch:
            alone = len(batch) == 1
            broken = None
            try:
                conn.execute("BEGIN IMMEDIATE")
            except sqlite3.Error as err:
                for job in batch:
                    job.error = self._translated(err, job.what)
                return
            for job in batch:
                job.value, job.error = None, None
                if job.after is not None and job.after.error is not None:
                    job.error = _following(job.after.error, job.what)
                    continue
                try:
                    if not alone:
                        conn.execute("SAVEPOINT step")
                    job.value = job.step(conn)
                    if not alone:
                        conn.execute("RELEASE step")
                except BaseException as err:
                    job.error = self._translated(err, job.what)
                    if alone or not conn.in_transaction:
                        broken = job
                        break
                    try:
                        conn.execute("ROLLBACK TO step")
                        conn.execute("RELEASE step")
                    except sqlite3.Error:
                        broken = job
                        break
            if broken is not None:
                self._roll_back(conn)
                batch = [job for job in batch if job is not broken]
                continue
            try:
                conn.execute("COMMIT")
            except sqlite3.Error as err:
                self._roll_back(conn)
                for job in batch:
                    if job.error is None:
                        job.error = self._translated(err, job.what)
            return

    @staticmethod
    def _roll_back(conn: sqlite3.Connection) -> None:
        if conn.in_transaction:
            try:
                conn.execute("ROLLBACK")
            except sqlite3.Error:
                pass

    @staticmethod
    def _translated(err: BaseException, what: str) -> BaseException:
        if not isinstance(err, sqlite3.Error):
            return err
        if _is_full(err):
            worded = DiskFull(what)
        elif _is_locked(err):
            worded = Locked(what)
        elif is_damage(err):
            worded = Damaged(what, err)
        else:
            return err
        worded.__cause__ = err
        return worded

    def import_once(self, source: str, load: Callable[[], Optional[Callable[[sqlite3.Connection], None]]]) -> None:
        """Runs the import of an older record file once: `load` reads the file and gives the
        step that writes its rows (None when there is nothing to import); the mark that it was
        done is written in the same transaction, so a kill midway imports it again whole."""
        if self.row("SELECT 1 FROM imported WHERE source = ?", (source,)):
            return
        step = load()

        def once(db: sqlite3.Connection) -> None:
            if db.execute("SELECT 1 FROM imported WHERE source = ?", (source,)).fetchone():
                return
            if step is not None:
                step(db)
            db.execute("INSERT INTO imported (source) VALUES (?)", (source,))

        self.write(f"the records of {source}", once)

    def close(self) -> None:
        """Ends the writer once the writes that wait are committed, and closes the connections."""
        writer = getattr(self, "_writer", None)
        if writer is not None:
            with self._wake:
                self._closing = True
                self._wake.notify()
            if writer is not threading.current_thread():
                writer.join()
            self._writer_conn.close()
        with self._idle_lock:
            idle, self._idle = self._idle, []
        for conn in idle:
            conn.close()
