"""The outputs folder: finished files, listed newest first with their records, which live in
the records database (a row per output, keyed by its file name, the list's fields as columns).

The folder itself says which outputs exist: a file with no record (one the user put there, or
one whose record could not be read) is listed with what the file tells. An index keeps every
listed output, so a listing reads the rows of files new to it only; the library's own writes
and deletions update it directly. A change of the folder that the library did not make is met
with a scan. In the seconds after a change, when a coarse clock may hide a later one, a listing
first compares the folder's names and inodes (which need no stat) with what it saw, and scans
only when they differ; so does the first listing after those seconds when the library itself
made the last change. Nothing looks at the folder between listings.

Older records, `.meta/<name>.json` beside the files, are imported once for each folder the
outputs live in; the files are then left as they are."""
import json
import os
import threading
import time
from pathlib import Path
from typing import Callable, Dict, Iterable, List, Optional

from . import confine
from ..errors import HttpError
from .database import Database
from .files import atomic_write_bytes, clear_leftovers, move_file, read_json, saving
from ..media.kinds import MEDIA_EXTS, media_type
from ..turns import taking, waits
from .names import SAFE_NAME
from .output_index import Entry, OutputIndex
from .shapes import OPTIONAL_TEXT, number, optional, record, text, text_list
from .trash import Trash

# Text fields (or null), except character_ids, a list of ids; a record of another shape is skipped.
RECORD_FIELDS = (
    "mode",
    "submode",
    "model",
    "style",
    "prompt",
    "enhanced_prompt",
    "aspect_ratio",
    "camera_angle",
    "character_ids",
    "lyrics",
)
OUTPUT_RECORD = record(
    filename=text,
    type=OPTIONAL_TEXT,
    created=optional(number),
    log_file=OPTIONAL_TEXT,
    character_ids=optional(text_list),
    **{k: OPTIONAL_TEXT for k in RECORD_FIELDS if k != "character_ids"},
)
COLUMNS = ("filename", "type", *RECORD_FIELDS, "log_file", "created")
_SELECT = f"SELECT {', '.join(COLUMNS)} FROM outputs"
_VALUES = f"INTO outputs ({', '.join(COLUMNS)}) VALUES ({', '.join('?' * len(COLUMNS))})"
_UPSERT = "INSERT OR REPLACE " + _VALUES
_IMPORT = "INSERT OR IGNORE " + _VALUES  # a row this server wrote is newer than an older file
_BATCH = 500  # names looked up in one statement
META, LOGS = ".meta", "logs"
SETTLE_SECONDS = 2.0  # how far a file time may lag the change it marks, on the coarsest clocks


def output_url(name: str) -> str:
    return f"/api/outputs/{name}"


def log_name_for(name: str) -> str:
    """An output's log is always named after the output; a name read from a record is
    never used as a path."""
    return os.path.splitext(name)[0] + ".log"


def _row_of(record: dict) -> tuple:
    return tuple(json.dumps(record[c]) if c == "character_ids" else record[c] for c in COLUMNS)


class OutputLibrary:
    def __init__(
        self,
        folder: Callable[[], Path],
        log: Callable[[str, str], None],
        trash: Trash,
        db: Database,
        refusal: Callable[[str], Optional[str]] = lambda real: None,
    ):
        self._folder = folder
        self._refusal = refusal  # why a real place cannot hold the outputs, or None
        self._refused: Optional[str] = None  # the folder last found refused, logged once
        self._nothing = OutputIndex()  # what a refused folder lists
        self._log = log
        self._trash = trash
        self._db = db
        self._lock = threading.Lock()
        self._index = OutputIndex()
        self._dir_seen = None
        # What the last scan saw, kept up by the library's own changes: the inode of every
        # entry of the folder.
        self._files_seen: Dict[str, int] = {}
        self._unsettled = False  # an own change's clock tick has not been looked at since
        folder = self._readable_folder()
        if folder is not None:  # a save location that now leads elsewhere is left alone
            for sub in ((), (LOGS,)):
                if confine.is_inside(folder, folder.joinpath(*sub)):  # never through a planted link
                    clear_leftovers(folder.joinpath(*sub))
            self._import_meta(str(folder))
            self._find_salvaged_records()

    @property
    def folder(self) -> Path:
        return self._folder()

    def _why_not(self, folder: Path) -> Optional[str]:
        """Why the save location cannot hold outputs now, or None. It is checked at each use:
        the folder chosen may since have been swapped for a link into one of the studio's own
        folders (tmp/ is emptied at every start) or the system's."""
        real = os.path.realpath(folder)
        reason = self._refusal(real)
        return None if reason is None else f"{reason}: {folder} leads to {real} through a link"

    def writable_folder(self) -> Path:
        """The save location, refused (403, with the reason) when its real place is not one
        for outputs; nothing is then written there."""
        folder = self.folder
        reason = self._why_not(folder)
        if reason is not None:
            raise HttpError(403, f"{reason}; the output was not saved")
        return folder

    def _readable_folder(self) -> Optional[Path]:
        folder = self.folder
        return None if self._why_not(folder) else folder

    # --- records ------------------------------------------------------------------------------

    def _record_from(self, row: tuple) -> Optional[dict]:
        """The record of a row, or None (logged) when the row is not one of ours."""
        found = dict(zip(COLUMNS, row))
        try:
            found["character_ids"] = json.loads(found["character_ids"] or "[]")
        except (TypeError, ValueError):
            found = None
        if found is None or not OUTPUT_RECORD(found):
            self._log("warning", f"skipping damaged output record {row[0]!r}")
            return None
        return found

    def _records_of(self, names: Iterable[str]) -> Dict[str, dict]:
        names, found = list(names), {}
        for start in range(0, len(names), _BATCH):
            batch = names[start : start + _BATCH]
            sql = f"{_SELECT} WHERE filename IN ({', '.join('?' * len(batch))})"
            for row in self._db.rows(sql, tuple(batch)):
                made = self._record_from(row)
                if made is not None:
                    found[made["filename"]] = made
        return found

    def _import_meta(self, folder: str) -> None:
        """The `.meta` records of an older server in `folder`, imported once."""
        meta_dir = Path(folder, META)

        def load():
            if not meta_dir.is_dir() or not confine.is_inside(Path(folder), meta_dir):
                return None
            found = []
            with os.scandir(meta_dir) as entries:
                for e in entries:
                    path = Path(e.path)
                    if not e.name.endswith(".json") or not confine.is_inside(Path(folder), path):
                        continue
                    kept = read_json(path, None, self._log, expect=OUTPUT_RECORD)
                    if kept is not None and kept["filename"] == e.name[:-5] and SAFE_NAME.match(kept["filename"]):
                        kept["character_ids"] = kept.get("character_ids") or []
                        found.append(_row_of({c: kept.get(c) for c in COLUMNS}))
            self._log("info", f"importing {len(found)} output records of {meta_dir} into the records database")
            return lambda conn: conn.executemany(_IMPORT, found)

        self._db.import_once(f"outputs {os.path.realpath(folder)}", load)

    def _find_salvaged_records(self) -> None:
        """After a damaged records database: the rows its reading lost, looked up one by one
        for the files on disk, so they are listed with their records again."""
        if self._db.salvage is None:
            return
        names = [name for name in self._inodes(str(self.folder)) if os.path.splitext(name)[1].lower() in MEDIA_EXTS]
        found = self._db.salvaged_rows("outputs", names)
        if found:
            self._log("info", f"records carried over: {found} output records found again by their files")

    # --- files --------------------------------------------------------------------------------

    def log_file(self, log_name: str) -> Optional[Path]:
        """A log to serve, by the name the page has from the listing."""
        folder = self._readable_folder()
        if folder is None or not SAFE_NAME.match(log_name) or not log_name.endswith(".log"):
            return None
        return confine.existing_file(folder, LOGS, log_name)

    def path_of(self, name: str) -> Optional[Path]:
        folder = self._readable_folder()
        if folder is None or not SAFE_NAME.match(name) or os.path.splitext(name)[1].lower() not in MEDIA_EXTS:
            return None
        path = confine.existing_file(folder, name)
        try:
            return path if path is not None and path.stat().st_size > 0 else None
        except OSError:
            return None

    def add(self, source: Path, name: str, fields: dict, log_lines: List[str] = ()) -> dict:
        """Writes the log and the record, then moves the finished file in: once the file
        shows, its record is there. When any step fails (a full disk) the steps already done
        are undone, so no half-made output is listed."""
        if source.stat().st_size == 0:
            raise ValueError("The finished file is empty; nothing was kept")
        folder = self.writable_folder()
        target = confine.within(folder, name)
        made = {k: fields.get(k) for k in RECORD_FIELDS}
        made["character_ids"] = list(fields.get("character_ids") or [])
        made.update(filename=name, type=media_type(name), created=time.time(), log_file=None)
        log_path = None
        try:
            with saving(name):
                target.parent.mkdir(parents=True, exist_ok=True)
            if log_lines:
                log_path = confine.within(folder, LOGS, log_name_for(name))
                atomic_write_bytes(log_path, ("\n".join(log_lines) + "\n").encode("utf-8"), what=name)
                made["log_file"] = log_path.name
            row = _row_of(made)
            self._db.write(name, lambda conn: conn.execute(_UPSERT, row))
            try:
                move_file(source, target, what=name)
            except BaseException:
                self._db.write(name, lambda conn: conn.execute("DELETE FROM outputs WHERE filename = ?", (name,)))
                raise
        except BaseException:
            if log_path is not None:
                log_path.unlink(missing_ok=True)
            raise
        public = self._public(made)
        with taking(self._lock):
            if self._index.folder == str(folder):
                try:
                    inode = os.lstat(target).st_ino
                    self._index.put(name, Entry(inode, public))
                    if self._dir_seen is not None:
                        self._files_seen[name] = inode
                except OSError:
                    self._dir_seen = None  # gone already: the next listing scans
                self._own_change()
        return dict(public)

    def add_bytes(self, data: bytes, name: str, fields: dict, log_lines: List[str] = ()) -> dict:
        tmp = confine.within(self.writable_folder(), f".incoming-{name}.tmp")
        atomic_write_bytes(tmp, data, what=name)
        try:
            return self.add(tmp, name, fields, log_lines)
        finally:
            tmp.unlink(missing_ok=True)

    @staticmethod
    def _public(kept: dict) -> dict:
        out = {k: kept.get(k) for k in ("filename", "type", *RECORD_FIELDS, "log_file", "created")}
        if out["log_file"] != log_name_for(out["filename"]):
            out["log_file"] = None
        out["url"] = output_url(kept["filename"])
        return out

    @staticmethod
    def _bare(name: str, entry: os.DirEntry) -> dict:
        """What a file without a usable record tells of itself."""
        return {
            "filename": name,
            "type": media_type(name),
            "created": entry.stat().st_mtime,
            "character_ids": [],
            "log_file": None,
        }

    # --- the listing --------------------------------------------------------------------------

    @staticmethod
    def _dir_stamp(folder: str):
        try:
            return folder, os.stat(folder).st_mtime_ns
        except OSError:
            return None

    def _current(self) -> OutputIndex:
        """The index, brought up to what the disk holds. Call with the lock held."""
        folder = str(self.folder)
        reason = self._why_not(Path(folder))
        if reason is not None:
            if self._refused != folder:
                self._log("warning", f"{reason}: nothing there is listed and no output is saved there")
                self._refused = folder
            return self._nothing
        self._refused = None
        if self._index.folder != folder:
            self._import_meta(folder)
            self._index.reset(folder)
            self._dir_seen = None
        seen = self._dir_stamp(folder)
        recent = seen is not None and time.time() - seen[1] / 1e9 <= SETTLE_SECONDS
        if seen is None or seen != self._dir_seen:
            self._scan(folder)
        elif (recent or self._unsettled) and self._inodes(folder) != self._files_seen:
            self._scan(folder)
        # else the folder is unchanged and not changed just now: nothing to scan
        if not recent:
            self._unsettled = False  # whatever the clock hid around the last own change is seen now
        self._dir_seen = seen
        return self._index

    def _own_change(self) -> None:
        """After the library's own write or deletion (lock held): the index knows it already,
        so the folder's new time counts as seen. Another program's change in the same clock
        tick would leave that time as it is, so the first listing once things settle looks
        at the folder's names once more: a listing reads the whole folder's worth anyway,
        and a new output costs no look at the folder."""
        if self._dir_seen is not None:
            self._dir_seen = self._dir_stamp(str(self.folder))
        self._unsettled = True

    @staticmethod
    @waits
    def _inodes(folder: str) -> Dict[str, int]:
        try:
            with os.scandir(folder) as found:
                return {e.name: e.inode() for e in found if _not_hidden(e.name)}
        except (FileNotFoundError, NotADirectoryError):
            return {}

    @waits
    def _scan(self, folder: str) -> None:
        """Brings the index up to the folder: reads the records of files new to it only."""
        index = self._index
        present, files_seen, new = [], {}, {}
        try:
            with os.scandir(folder) as found:
                for e in found:
                    name = e.name
                    if not _not_hidden(name):
                        continue
                    files_seen[name] = e.inode()
                    known = index.entries.get(name)
                    if known is None and os.path.splitext(name)[1].lower() not in MEDIA_EXTS:
                        continue
                    if not self._listable(e, known is not None):
                        continue
                    present.append(name)
                    if known is None or known.stamp != e.inode():
                        new[name] = e
        except (FileNotFoundError, NotADirectoryError):
            pass
        if new:
            kept = self._records_of(new)
            for name, e in new.items():
                index.put(name, Entry(e.inode(), self._public(kept.get(name) or self._bare(name, e))))
        if len(present) != len(index.entries):  # every name listed now is in the index
            for gone in set(index.entries).difference(present):
                index.drop(gone)
        self._files_seen = files_seen

    def list(self) -> List[dict]:
        """Newest first. While nothing changed on disk the same list object comes back, so
        callers may keep what they derived from it."""
        with taking(self._lock):
            return self._current().records()

    def listing_json(self) -> bytes:
        """The listing as the page gets it, {"outputs": [...]}, made again only after a change."""
        with taking(self._lock):
            return self._current().text()

    def get(self, name: str) -> Optional[dict]:
        """One listed record, found by its key."""
        with taking(self._lock):
            entry = self._current().entries.get(name)
        return entry.record if entry is not None else None

    def listed_files(self) -> List[tuple]:
        """(record, path, inode) of every listed output, newest first: the listing has found
        each file complete and inside the folder, so no caller needs to look at it again."""
        with taking(self._lock):
            index = self._current()
            folder = self.folder
            return [(r, folder / r["filename"], index.entries[r["filename"]].stamp) for r in index.records()]

    def _listable(self, entry: os.DirEntry, known: bool) -> bool:
        """A complete file of ours: links leading out of the folder and empty files (the
        remains of a failed write) are left out."""
        try:
            if not entry.is_file():
                return False
            if entry.is_symlink() and not confine.is_inside(self.folder, Path(entry.path)):
                return False
            return known or entry.stat().st_size > 0
        except OSError:
            return False

    def delete(self, name: str) -> bool:
        """Moves the output and its log to the desktop's trash (each keeps its original place
        in the trash's record, so restoring one puts it back); its record stays, so a restored
        file is listed with it again. When the trash cannot take the output, the error says
        so and nothing is deleted."""
        path = self.path_of(name)
        if path is None:
            return False
        self._trash.put(path)
        log = confine.existing_file(self.folder, LOGS, log_name_for(name))
        if log is not None:
            try:
                self._trash.put(log)
            except Exception:  # the output itself is gone: its log must not outlive it
                log.unlink(missing_ok=True)
        with taking(self._lock):
            self._index.drop(name)
            self._files_seen.pop(name, None)
            self._own_change()
        return True


def _not_hidden(name: str) -> bool:
    return not name.startswith(".")
