"""The timeline editor's media: every output, and the uploads imported into the editor.

A media path is the file's absolute path as the listing gives it. A path the page sends back
is honoured only when it is exactly one of those: its last component names one of our files
and the rest is the folder we listed it from. Nothing else the page names is ever opened."""
import os
import re
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path
from typing import Dict, Optional, Tuple

from ..media import ffmpeg
from ..media.kinds import media_type
from .names import SAFE_NAME
from .outputs import OutputLibrary
from .database import Database
from .records import Collection
from .shapes import record, text
from .uploads import Uploads

IMPORTED = record(name=text, type=text)


def last_component(path: str) -> str:
    return re.split(r"[\\/]", path)[-1]


class EditorMedia:
    def __init__(self, db: Database, outputs: OutputLibrary, uploads: Uploads, log):
        self._outputs = outputs
        self._uploads = uploads
        self.imported = Collection(db, "editor imports", log, IMPORTED, legacy="fiskarel/imports.json")
        self._facts: Dict[Tuple[str, int, int], Tuple[float, int, int, bool]] = {}
        self._facts_lock = threading.Lock()

    # --- what the page may name -------------------------------------------------------------

    def _imported_path(self, name: str) -> Optional[Path]:
        return self._uploads.find(name) if name in self.imported else None

    def find(self, path: str) -> Optional[Path]:
        """Our file for a media path the listing gave out, else None."""
        if not isinstance(path, str) or "\x00" in path:
            return None
        name = last_component(path)
        if not SAFE_NAME.match(name) or ".." in name:
            return None
        for found in (self._outputs.path_of(name), self._imported_path(name)):
            if found is not None and public_path(found) == path:
                return found
        return None

    # --- the listing ------------------------------------------------------------------------

    @staticmethod
    def _version(path: Path, inode: Optional[int] = None):
        """What tells one version of a file from the next: a listed output is replaced only
        by a rename, which brings a new inode, so the listing's inode serves without a stat."""
        if inode is not None:
            return str(path), inode
        try:
            st = path.stat()
        except OSError:
            return None
        return str(path), st.st_mtime_ns, st.st_size

    def _facts_of(self, path: Path, inode: Optional[int] = None) -> Tuple[float, int, int, bool]:
        """Duration, width and height (0 when unknown) and whether it holds sound, probed once
        per version of the file."""
        key = self._version(path, inode)
        if key is None:
            return 0.0, 0, 0, False
        with self._facts_lock:
            if key in self._facts:
                return self._facts[key]
        try:
            info = ffmpeg.media_info(path)
        except ffmpeg.MediaError:
            info = {}
        facts = (
            float(info.get("duration") or 0) if media_type(path.name) != "image" else 0.0,
            int(info.get("width") or 0),
            int(info.get("height") or 0),
            bool(info.get("has_audio")),
        )
        with self._facts_lock:
            self._facts[key] = facts
        return facts

    def facts(self, path: Path) -> Tuple[float, int, int]:
        return self._facts_of(path)[:3]

    def described(self, path) -> Optional[str]:
        """What a file the listing gave out shows, in words: the prompt it was made from, else
        the name it is listed by; None for a path that is not ours (never opened)."""
        found = self.find(path) if path else None
        if found is None:
            return None
        record = self._outputs.get(found.name) if self._outputs.path_of(found.name) == found else None
        if record is not None:
            return record.get("prompt") or os.path.splitext(found.name)[0]
        entry = self.imported.get(found.name)
        return os.path.splitext(entry["name"] if entry else found.name)[0]

    def item(self, path: Path, name: str, inode: Optional[int] = None) -> dict:
        duration, width, height, has_audio = self._facts_of(path, inode)
        return {
            "path": public_path(path),
            "name": name,
            "type": media_type(path.name),
            "duration": duration,
            "width": width,
            "height": height,
            "has_audio": has_audio,
        }

    def items(self) -> list:
        # The outputs as listed: no file of them is looked at again, so a large library
        # costs only the probes of its new files.
        found = [
            (path, r["filename"], inode)
            for r, path, inode in self._outputs.listed_files()
            if r.get("type") in ("video", "image", "audio")
        ]
        for name, entry in self.imported.items():
            path = self._imported_path(name)
            if path is not None:
                found.append((path, entry["name"], None))
        with self._facts_lock:
            unknown = [f for f in found if self._version(f[0], f[2]) not in self._facts]
        if unknown:
            # Probing is the slow part of a first listing; the ffmpeg gate bounds it.
            with ThreadPoolExecutor(max_workers=4) as pool:
                list(pool.map(lambda f: self._facts_of(f[0], f[2]), unknown))
        return [self.item(*f) for f in found]

    # --- imports ----------------------------------------------------------------------------

    def add_upload(self, stored: Path, name: str) -> dict:
        self.imported.put(stored.name, {"name": name, "type": media_type(stored.name), "imported_at": time.time()})
        return self.item(stored, name)

    def add_existing(self, path: Path) -> dict:
        """A file the server already has, as the editor lists it; an upload joins the listing."""
        entry = self.imported.get(path.name)
        if entry is not None:
            return self.item(path, entry["name"])
        if self._uploads.find(path.name) == path:
            return self.add_upload(path, path.name)
        return self.item(path, path.name)


def public_path(path: Path) -> str:
    return os.path.abspath(os.fspath(path))
