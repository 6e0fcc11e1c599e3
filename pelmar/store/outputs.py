"""The outputs folder: finished files with their metadata records, listed newest first."""
import os
import shutil
import threading
import time
from pathlib import Path
from typing import Callable, Dict, List, Optional

from .files import atomic_write_bytes, atomic_write_json, read_json
from .names import MEDIA_EXTS, SAFE_NAME, media_type

RECORD_FIELDS = ("mode", "submode", "model", "style", "prompt", "enhanced_prompt", "aspect_ratio",
                 "camera_angle", "character_ids", "lyrics")


def output_url(name: str) -> str:
    return f"/api/outputs/{name}"


class OutputLibrary:
    def __init__(self, folder: Callable[[], Path], log: Callable[[str, str], None]):
        self._folder = folder
        self._log = log
        self._lock = threading.Lock()
        self._cache: Dict[str, tuple] = {}   # name -> (mtime_ns of the metadata, record)
        self._listing_key = None
        self._listing: List[dict] = []
        self._dirs_seen = None

    @property
    def folder(self) -> Path:
        return self._folder()

    def _meta_path(self, name: str) -> Path:
        return self.folder / ".meta" / (name + ".json")

    def log_path(self, log_name: str) -> Path:
        return self.folder / "logs" / log_name

    def path_of(self, name: str) -> Optional[Path]:
        if not SAFE_NAME.match(name) or os.path.splitext(name)[1].lower() not in MEDIA_EXTS:
            return None
        path = self.folder / name
        return path if path.is_file() else None

    def add(self, source: Path, name: str, fields: dict, log_lines: List[str] = ()) -> dict:
        """Moves a finished file in and writes its record; the record goes last, so a file
        without one is still listed from what its name tells."""
        folder = self.folder
        folder.mkdir(parents=True, exist_ok=True)
        shutil.move(str(source), str(folder / name))
        record = {k: fields.get(k) for k in RECORD_FIELDS}
        record["character_ids"] = list(fields.get("character_ids") or [])
        record.update(filename=name, type=media_type(name), created=time.time())
        if log_lines:
            log_name = os.path.splitext(name)[0] + ".log"
            atomic_write_bytes(self.log_path(log_name), ("\n".join(log_lines) + "\n").encode("utf-8"))
            record["log_file"] = log_name
        else:
            record["log_file"] = None
        atomic_write_json(self._meta_path(name), record)
        return self._public(record)

    def add_bytes(self, data: bytes, name: str, fields: dict, log_lines: List[str] = ()) -> dict:
        tmp = self.folder / f".incoming-{name}"
        atomic_write_bytes(tmp, data)
        return self.add(tmp, name, fields, log_lines)

    @staticmethod
    def _public(record: dict) -> dict:
        out = {k: record.get(k) for k in ("filename", "type", *RECORD_FIELDS, "log_file", "created")}
        out["url"] = output_url(record["filename"])
        return out

    def _record_for(self, name: str, stamp, entry: os.DirEntry) -> dict:
        cached = self._cache.get(name)
        if cached and cached[0] == stamp:
            return cached[1]
        record = read_json(self._meta_path(name), None, self._log) if stamp is not None else None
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
            meta = os.stat(os.path.join(folder, ".meta")).st_mtime_ns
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
            stamps = {}
            try:
                with os.scandir(os.path.join(folder, ".meta")) as metas:
                    for m in metas:
                        if m.name.endswith(".json"):
                            stamps[m.name[:-5]] = m.stat().st_mtime_ns
            except (FileNotFoundError, NotADirectoryError):
                pass
            try:
                with os.scandir(folder) as found:
                    entries = [e for e in found if not e.name.startswith(".")
                               and os.path.splitext(e.name)[1].lower() in MEDIA_EXTS and e.is_file()]
            except FileNotFoundError:
                entries = []
            key = (folder, tuple(sorted((e.name, stamps.get(e.name)) for e in entries)))
            if key == self._listing_key:
                self._dirs_seen = dirs
                return self._listing
            records = [self._record_for(e.name, stamps.get(e.name), e) for e in entries]
            seen = {e.name for e in entries}
            for gone in set(self._cache) - seen:
                del self._cache[gone]
            records.sort(key=lambda r: (r.get("created") or 0, r["filename"]), reverse=True)
            self._listing_key, self._listing = key, records
            self._dirs_seen = dirs
            return records

    def get(self, name: str) -> Optional[dict]:
        return next((r for r in self.list() if r["filename"] == name), None)

    def delete(self, name: str) -> bool:
        path = self.path_of(name)
        if path is None:
            return False
        record = self.get(name) or {}
        path.unlink()
        for extra in (self._meta_path(name),
                      self.log_path(record["log_file"]) if record.get("log_file") else None):
            if extra is not None:
                try:
                    extra.unlink()
                except OSError:
                    pass
        with self._lock:
            self._cache.pop(name, None)
            self._listing_key = self._dirs_seen = None
        return True
