"""The outputs folder: finished files with their metadata records, listed newest first."""
import os
import threading
import time
from pathlib import Path
from typing import Callable, Dict, List, Optional

from . import confine
from .files import atomic_write_bytes, atomic_write_json, clear_leftovers, move_file, read_json, saving
from .names import MEDIA_EXTS, SAFE_NAME, media_type
from .shapes import OPTIONAL_TEXT, number, optional, record, text, text_list
from .trash import Trash

# Text fields (or null), except character_ids, a list of ids; a record of another shape is skipped.
RECORD_FIELDS = ("mode", "submode", "model", "style", "prompt", "enhanced_prompt", "aspect_ratio",
                 "camera_angle", "character_ids", "lyrics")
OUTPUT_RECORD = record(filename=text, type=OPTIONAL_TEXT, created=optional(number), log_file=OPTIONAL_TEXT,
                       character_ids=optional(text_list),
                       **{k: OPTIONAL_TEXT for k in RECORD_FIELDS if k != "character_ids"})
META, LOGS = ".meta", "logs"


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
        self._cache: Dict[str, tuple] = {}   # name -> (mtime_ns of the metadata, record)
        self._listing_key = None
        self._listing: List[dict] = []
        self._dirs_seen = None
        for sub in ((), (META,), (LOGS,)):
            if confine.is_inside(self.folder, self.folder.joinpath(*sub)):   # never through a planted link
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
            atomic_write_json(self._meta_path(name), record, what=name)
        except BaseException:
            for path in made:
                path.unlink(missing_ok=True)
            raise
        return self._public(record)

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

    def _record_for(self, name: str, stamp, entry: os.DirEntry, meta: Optional[Path]) -> dict:
        """`meta` is the record's path once it is known to lie inside the folder, else None."""
        cached = self._cache.get(name)
        if cached and cached[0] == stamp:
            return cached[1]
        record = read_json(meta, None, self._log, expect=OUTPUT_RECORD) if meta and stamp is not None else None
        if not record or record.get("filename") != name:
            # No usable record: list the file with what the file itself tells.
            record = {"filename": name, "type": media_type(name), "created": entry.stat().st_mtime,
                      "character_ids": [], "log_file": None}
        record = self._public(record)
        self._cache[name] = (stamp, record)
        return record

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

    def list(self) -> List[dict]:
        """Newest first. While nothing changed on disk the same list object comes back, so
        callers may keep what they derived from it."""
        folder = str(self.folder)
        with self._lock:
            dirs = self._dir_stamps(folder)
            # Both folders unchanged (and not changed just now, for coarse clocks): nothing to scan.
            if dirs is not None and dirs == self._dirs_seen and time.time() - max(dirs[1:]) / 1e9 > 2:
                return self._listing
            stamps, linked = {}, set()
            meta_dir = Path(folder, META)
            # Checked once for the folder; a record itself needs a check only when it is a link.
            meta_inside = confine.is_inside(Path(folder), meta_dir)
            if not meta_inside:
                self._log("warning", confine.OutsideFolder(META).detail)
            try:
                with os.scandir(meta_dir) as metas:
                    for m in metas:
                        if m.name.endswith(".json"):
                            stamps[m.name[:-5]] = m.stat().st_mtime_ns
                            if m.is_symlink():
                                linked.add(m.name[:-5])
            except (FileNotFoundError, NotADirectoryError):
                pass
            try:
                with os.scandir(folder) as found:
                    entries = [e for e in found if not e.name.startswith(".")
                               and os.path.splitext(e.name)[1].lower() in MEDIA_EXTS and self._listable(e)]
            except (FileNotFoundError, NotADirectoryError):
                entries = []
            key = (folder, tuple(sorted((e.name, stamps.get(e.name)) for e in entries)))
            if key == self._listing_key:
                self._dirs_seen = dirs
                return self._listing
            def meta_of(name):
                path = meta_dir / (name + ".json")
                if not meta_inside or (name in linked and not confine.is_inside(Path(folder), path)):
                    return None
                return path
            records = [self._record_for(e.name, stamps.get(e.name), e, meta_of(e.name)) for e in entries]
            seen = {e.name for e in entries}
            for gone in set(self._cache) - seen:
                del self._cache[gone]
            records.sort(key=lambda r: (r.get("created") or 0, r["filename"]), reverse=True)
            self._listing_key, self._listing = key, records
            self._dirs_seen = dirs
            return records

    def get(self, name: str) -> Optional[dict]:
        return next((r for r in self.list() if r["filename"] == name), None)

    def _listable(self, entry: os.DirEntry) -> bool:
        """A complete file of ours: links leading out of the folder and empty files (the
        remains of a failed write) are left out."""
        try:
            if not entry.is_file():
                return False
            if entry.is_symlink() and not confine.is_inside(self.folder, Path(entry.path)):
                return False
            return entry.name in self._cache or entry.stat().st_size > 0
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
        for sidecar in (confine.existing_file(self.folder, META, name + ".json"),
                        confine.existing_file(self.folder, LOGS, log_name_for(name))):
            if sidecar is None:
                continue
            try:
                self._trash.put(sidecar)
            except Exception:  # the output itself is gone: its sidecars must not outlive it
                sidecar.unlink(missing_ok=True)
        with self._lock:
            self._cache.pop(name, None)
            self._listing_key = self._dirs_seen = None
        return True
