"""The outputs folder: finished files with their metadata records, listed newest first.

An index keeps every listed record with its record file's stamp, so a listing reads only the
records that are new or changed; the library's own writes and deletions update it directly.
A change of either folder that the library did not make is met with a scan that stats every
record. In the seconds after a change, when a coarse clock may hide a later one, a listing
first compares the folders' names and inodes (which need no stat) and the records written in
that time with what it saw, and scans only when they differ. Each spell of the library's own
changes is followed by a scan, so a record edited in place is still seen."""
import os
import threading
import time
from pathlib import Path
from typing import Callable, Dict, List, Optional

from . import confine
from .files import atomic_write_bytes, atomic_write_json, clear_leftovers, move_file, read_json, saving
from ..media.kinds import MEDIA_EXTS, media_type
from .names import SAFE_NAME
from .output_index import Entry, OutputIndex, Stamp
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
META, LOGS = ".meta", "logs"
SETTLE_SECONDS = 2.0  # how far a file time may lag the change it marks, on the coarsest clocks


def output_url(name: str) -> str:
    return f"/api/outputs/{name}"


def log_name_for(name: str) -> str:
    """An output's log is always named after the output; a name read from a record is
    never used as a path."""
    return os.path.splitext(name)[0] + ".log"


class OutputLibrary:
    def __init__(self, folder: Callable[[], Path], log: Callable[[str, str], None], trash: Trash):
        self._folder = folder
        self._log = log
        self._trash = trash
        self._lock = threading.Lock()
        self._index = OutputIndex()
        self._dirs_seen = None
        # What the last scan saw, kept up by the library's own changes: the inode of every
        # entry of the folder and of its record folder, and the records written just now.
        self._files_seen: Dict[str, int] = {}
        self._records_seen: Dict[str, int] = {}
        self._fresh: Dict[str, Stamp] = {}
        self._settling: Optional[threading.Timer] = None  # the scan after own changes
        for sub in ((), (META,), (LOGS,)):
            if confine.is_inside(self.folder, self.folder.joinpath(*sub)):  # never through a planted link
                clear_leftovers(self.folder.joinpath(*sub))

    @property
    def folder(self) -> Path:
        return self._folder()

    def _meta_path(self, name: str) -> Path:
        return confine.within(self.folder, META, name + ".json")

    def log_file(self, log_name: str) -> Optional[Path]:
        """A log to serve, by the name the page has from the listing."""
        if not SAFE_NAME.match(log_name) or not log_name.endswith(".log"):
            return None
        return confine.existing_file(self.folder, LOGS, log_name)

    def path_of(self, name: str) -> Optional[Path]:
        if not SAFE_NAME.match(name) or os.path.splitext(name)[1].lower() not in MEDIA_EXTS:
            return None
        path = confine.existing_file(self.folder, name)
        try:
            return path if path is not None and path.stat().st_size > 0 else None
        except OSError:
            return None

    def add(self, source: Path, name: str, fields: dict, log_lines: List[str] = ()) -> dict:
        """Moves a finished file in and writes its log and record. When any step fails (a
        full disk) the steps already done are undone, so no half-made output is listed."""
        if source.stat().st_size == 0:
            raise ValueError("The finished file is empty; nothing was kept")
        target = confine.within(self.folder, name)
        record = {k: fields.get(k) for k in RECORD_FIELDS}
        record["character_ids"] = list(fields.get("character_ids") or [])
        record.update(filename=name, type=media_type(name), created=time.time(), log_file=None)
        made = []
        try:
            with saving(name):
                target.parent.mkdir(parents=True, exist_ok=True)
            move_file(source, target, what=name)
            made.append(target)
            if log_lines:
                log_path = confine.within(self.folder, LOGS, log_name_for(name))
                atomic_write_bytes(log_path, ("\n".join(log_lines) + "\n").encode("utf-8"), what=name)
                made.append(log_path)
                record["log_file"] = log_path.name
            meta = self._meta_path(name)
            atomic_write_json(meta, record, what=name)
        except BaseException:
            for path in made:
                path.unlink(missing_ok=True)
            raise
        public = self._public(record)
        with self._lock:
            if self._index.folder == str(self.folder):
                try:
                    stamp = _stamp(os.lstat(meta))
                    self._index.put(name, Entry(stamp, public))
                    if self._dirs_seen is not None:
                        self._files_seen[name] = os.lstat(target).st_ino
                        self._records_seen[name + ".json"] = stamp[0]
                        self._fresh[name] = stamp
                except OSError:
                    self._dirs_seen = None  # gone already: the next listing scans
                self._own_change()
        return dict(public)

    def add_bytes(self, data: bytes, name: str, fields: dict, log_lines: List[str] = ()) -> dict:
        tmp = confine.within(self.folder, f".incoming-{name}.tmp")
        atomic_write_bytes(tmp, data, what=name)
        try:
            return self.add(tmp, name, fields, log_lines)
        finally:
            tmp.unlink(missing_ok=True)

    @staticmethod
    def _public(record: dict) -> dict:
        out = {k: record.get(k) for k in ("filename", "type", *RECORD_FIELDS, "log_file", "created")}
        if out["log_file"] != log_name_for(out["filename"]):
            out["log_file"] = None
        out["url"] = output_url(record["filename"])
        return out

    def _entry_for(self, name: str, stamp: Stamp, entry: os.DirEntry, meta: Optional[str]) -> Entry:
        """`meta` is the record's path once it is known to lie inside the folder, else None."""
        record = read_json(Path(meta), None, self._log, expect=OUTPUT_RECORD) if meta and stamp else None
        if not record or record.get("filename") != name:
            # No usable record: list the file with what the file itself tells.
            record = {
                "filename": name,
                "type": media_type(name),
                "created": entry.stat().st_mtime,
                "character_ids": [],
                "log_file": None,
            }
        return Entry(stamp, self._public(record))

    @staticmethod
    def _dir_stamps(folder: str):
        try:
            meta = os.stat(os.path.join(folder, META)).st_mtime_ns
        except OSError:
            meta = 0
        try:
            return folder, os.stat(folder).st_mtime_ns, meta
        except OSError:
            return None

    def _current(self) -> OutputIndex:
        """The index, brought up to what the disk holds. Call with the lock held."""
        folder = str(self.folder)
        if self._index.folder != folder:
            self._index.reset(folder)
            self._dirs_seen = None
        dirs = self._dir_stamps(folder)
        if dirs is None or dirs != self._dirs_seen:
            self._scan(folder)
        elif time.time() - max(dirs[1:]) / 1e9 <= SETTLE_SECONDS and not self._as_seen(folder):
            self._scan(folder)
        # else both folders are unchanged and not changed just now: nothing to scan
        self._dirs_seen = dirs
        return self._index

    def _own_change(self) -> None:
        """After the library's own write or deletion (lock held): the index knows it already,
        so the folders' new times count as seen; a scan follows once things settle."""
        if self._dirs_seen is not None:
            self._dirs_seen = self._dir_stamps(str(self.folder))
        self._settle_soon()

    def _settle_soon(self) -> None:
        if self._settling is not None:
            self._settling.cancel()  # a busy spell is scanned once, when it is over
        self._settling = threading.Timer(SETTLE_SECONDS + 0.5, self._settle)
        self._settling.daemon = True
        self._settling.start()

    def _settle(self) -> None:
        with self._lock:
            if self._settling is not threading.current_thread():
                return  # cancelled while it waited for the lock
            self._settling = None
            self._dirs_seen = None
            try:
                self._current()
            except Exception as err:  # a folder gone or unreadable: the next listing tells
                self._log("warning", f"cannot scan the outputs folder: {err}")

    def close(self) -> None:
        with self._lock:
            if self._settling is not None:
                self._settling.cancel()
                self._settling = None

    @staticmethod
    def _inodes(folder: str, keep) -> Dict[str, int]:
        try:
            with os.scandir(folder) as found:
                return {e.name: e.inode() for e in found if keep(e.name)}
        except (FileNotFoundError, NotADirectoryError):
            return {}

    def _as_seen(self, folder: str) -> bool:
        """Whether both folders hold the entries the last scan saw, and the records written
        just now are as they were written."""
        fresh_after = time.time_ns() - int(SETTLE_SECONDS * 1e9)
        for name, stamp in list(self._fresh.items()):
            if stamp[1] < fresh_after:
                del self._fresh[name]
                continue
            try:
                if _stamp(os.stat(os.path.join(folder, META, name + ".json"))) != stamp:
                    return False
            except OSError:
                return False
        return (
            self._inodes(folder, _not_hidden) == self._files_seen
            and self._inodes(os.path.join(folder, META), _is_record) == self._records_seen
        )

    def _scan(self, folder: str) -> None:
        """Brings the index up to the folder: stats every record and reads only those new to
        the index or changed."""
        meta_dir = os.path.join(folder, META)
        # Checked once for the folder; a record itself needs a check only when it is a link.
        meta_inside = confine.is_inside(Path(folder), Path(meta_dir))
        if not meta_inside:
            self._log("warning", confine.OutsideFolder(META).detail)
        stamps, linked, records_seen = {}, set(), {}
        try:
            with os.scandir(meta_dir) as metas:
                for m in metas:
                    if _is_record(m.name):
                        records_seen[m.name] = m.inode()
                        try:
                            stamps[m.name[:-5]] = _stamp(m.stat())
                        except OSError:
                            continue
                        if m.is_symlink():
                            linked.add(m.name[:-5])
        except (FileNotFoundError, NotADirectoryError):
            pass
        index = self._index
        present, files_seen = [], {}
        fresh_after = time.time_ns() - int(SETTLE_SECONDS * 1e9)
        self._fresh = {}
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
                    readable = meta_inside and (
                        name not in linked or confine.is_inside(Path(folder), Path(meta_dir, name + ".json"))
                    )
                    stamp = stamps.get(name) if readable else None
                    if known is None or known.stamp != stamp:
                        meta = os.path.join(meta_dir, name + ".json") if readable else None
                        index.put(name, self._entry_for(name, stamp, e, meta))
                    if stamp is not None and stamp[1] >= fresh_after:
                        self._fresh[name] = stamp
        except (FileNotFoundError, NotADirectoryError):
            pass
        if len(present) != len(index.entries):  # every name listed now is in the index
            for gone in set(index.entries).difference(present):
                index.drop(gone)
        self._files_seen, self._records_seen = files_seen, records_seen

    def list(self) -> List[dict]:
        """Newest first. While nothing changed on disk the same list object comes back, so
        callers may keep what they derived from it."""
        with self._lock:
            return self._current().records()

    def listing_json(self) -> bytes:
        """The listing as the page gets it, {"outputs": [...]}, made again only after a change."""
        with self._lock:
            return self._current().text()

    def get(self, name: str) -> Optional[dict]:
        return next((r for r in self.list() if r["filename"] == name), None)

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
        """Moves the output to the desktop's trash, its record and log with it (each keeps
        its original place in the trash's record, so restoring one puts it back). When the
        trash cannot take the output, the error says so and nothing is deleted."""
        path = self.path_of(name)
        if path is None:
            return False
        self._trash.put(path)
        for sidecar in (
            confine.existing_file(self.folder, META, name + ".json"),
            confine.existing_file(self.folder, LOGS, log_name_for(name)),
        ):
            if sidecar is None:
                continue
            try:
                self._trash.put(sidecar)
            except Exception:  # the output itself is gone: its sidecars must not outlive it
                sidecar.unlink(missing_ok=True)
        with self._lock:
            self._index.drop(name)
            for seen in (self._files_seen, self._fresh):
                seen.pop(name, None)
            self._records_seen.pop(name + ".json", None)
            self._own_change()
        return True


def _stamp(st: os.stat_result) -> Stamp:
    return st.st_ino, st.st_mtime_ns, st.st_size


def _not_hidden(name: str) -> bool:
    return not name.startswith(".")


def _is_record(name: str) -> bool:
    return name.endswith(".json")
