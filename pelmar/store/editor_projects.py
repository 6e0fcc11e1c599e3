"""The timeline editor's projects: a small record per project (name, dates) and the document
the page saves, each in a file of its own, so an auto-save writes one document and not all."""
import datetime
import json
import math
import re
import threading
from pathlib import Path
from typing import Optional

from . import confine
from .files import atomic_write_bytes, read_json
from .names import new_id
from .records import JsonDict, RecordResource
from .shapes import record, text

FOLDER = "fiskarel"
PROJECT_ID = re.compile(r"^proj_[0-9a-f]{16}$")
EDITOR_PROJECT = record(id=text, name=text, created_at=text, updated_at=text)


def now_text() -> str:
    """A full ISO date-time in UTC: the page sorts by it and shows its local date."""
    return datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="milliseconds").replace("+00:00", "Z")


def _finite(value) -> bool:
    return isinstance(value, (int, float)) and not isinstance(value, bool) and math.isfinite(value)


def with_timeline_ends(document: dict) -> dict:
    """The document with each clip's `timeline_end` (its start plus its duration), which the
    project cards read for the length; clips without both numbers are left as they are."""
    clips = document.get("clips")
    if not isinstance(clips, list):
        return document
    ends = []
    for clip in clips:
        if isinstance(clip, dict) and _finite(clip.get("startTime")) and _finite(clip.get("duration")):
            clip = {**clip, "timeline_end": clip["startTime"] + clip["duration"]}
        ends.append(clip)
    return {**document, "clips": ends}


class EditorProjects:
    def __init__(self, data_dir: Path, log):
        self._root = data_dir
        self._log = log
        self._lock = threading.Lock()
        self.records = JsonDict(data_dir, f"{FOLDER}/projects.json", log, EDITOR_PROJECT)
        self.resource = RecordResource(self.records, "Project not found", PROJECT_ID, "Invalid project id")

    def _document_path(self, project_id: str) -> Path:
        return confine.within(self._root, FOLDER, "documents", project_id + ".json")

    def _write_document(self, project_id: str, document: dict) -> None:
        # Compact: an auto-save of a long timeline rewrites the whole document every time.
        data = json.dumps(with_timeline_ends(document), separators=(",", ":")).encode("utf-8")
        atomic_write_bytes(self._document_path(project_id), data, what="the project")

    def _document(self, project_id: str) -> Optional[dict]:
        return read_json(self._document_path(project_id), None, self._log)

    def _answer(self, meta: dict) -> dict:
        # The document travels in `data` only; no other copy of it is ever answered.
        return {
            "id": meta["id"],
            "name": meta["name"],
            "created_at": meta["created_at"],
            "updated_at": meta["updated_at"],
            "data": self._document(meta["id"]),
        }

    def list(self) -> list:
        projects = [self._answer(meta) for meta in self.records.values()]
        return sorted(projects, key=lambda p: p["updated_at"], reverse=True)

    def get(self, project_id: str) -> dict:
        return self._answer(self.records.get(self.resource.find(project_id)))

    def create(self, name: str, document: Optional[dict]) -> dict:
        project_id = new_id("proj_")
        stamp = now_text()
        with self._lock:
            if document is not None:
                self._write_document(project_id, document)
            self.records.put(project_id, {"id": project_id, "name": name, "created_at": stamp, "updated_at": stamp})
        return self.get(project_id)

    def update(self, project_id: str, name: Optional[str], document: Optional[dict]) -> dict:
        """Changes only what is given: a rename keeps the document, a save keeps the name.
        Answers the record without the document, which the page has just sent."""
        with self._lock:
            self.resource.find(project_id)
            if document is not None:
                self._write_document(project_id, document)
            changes = {"updated_at": now_text()}
            if name is not None:
                changes["name"] = name
            self.resource.patch(project_id, **changes)
            return dict(self.records.get(project_id))

    def delete(self, project_id: str) -> None:
        with self._lock:
            self.resource.delete(project_id)
            try:
                self._document_path(project_id).unlink(missing_ok=True)
            except OSError as err:  # the record is gone, so the project is; a stray file is harmless
                self._log("warning", f"could not remove the document of {project_id}: {err.strerror}")
