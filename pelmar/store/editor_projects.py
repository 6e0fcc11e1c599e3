"""The timeline editor's projects: a row per project with the list's fields as columns (name,
dates, the document's length and clip count) and the document the page saves, so the list
never reads a document and an auto-save writes one row."""
import datetime
import json
import math
import re
from typing import Optional

from ..errors import HttpError
from . import confine
from .database import Database
from .files import TooLarge, read_json
from .list_cache import ListCache, TextsByKey
from .names import new_id
from .records import import_json_file
from .shapes import number, record, text

FOLDER = "fiskarel"
PROJECT_ID = re.compile(r"^proj_[0-9a-f]{16}$")
EDITOR_PROJECT = record(id=text, name=text, created_at=text, updated_at=text)
LISTED = ("id", "name", "created_at", "updated_at", "duration", "clip_count")
LISTED_ROW = record(id=text, name=text, created_at=text, updated_at=text, duration=number, clip_count=number)
MAX_PROJECTS = 1000
MAX_DOCUMENT_BYTES = 16 * 1024 * 1024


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


def _length(document: Optional[dict]):
    """(the largest clip end, the number of clips) of a stored document."""
    clips = document.get("clips") if isinstance(document, dict) else None
    if not isinstance(clips, list):
        return 0.0, 0
    ends = [c["timeline_end"] for c in clips if isinstance(c, dict) and _finite(c.get("timeline_end"))]
    return float(max(ends, default=0.0)), sum(isinstance(c, dict) for c in clips)


def _encoded(document: Optional[dict]):
    """(text, length, clip count) of a document to store; None stays None."""
    if document is None:
        return None, 0.0, 0
    stored = with_timeline_ends(document)
    data = json.dumps(stored, separators=(",", ":"))
    if len(data) > MAX_DOCUMENT_BYTES:
        raise TooLarge("The project document", MAX_DOCUMENT_BYTES)
    return (data, *_length(stored))


class EditorProjects:
    def __init__(self, db: Database, log):
        self._db = db
        self._log = log
        self._listing = ListCache()
        self._answers = TextsByKey()
        import_json_file(db, db.path.parent, f"{FOLDER}/projects.json", log, self._import_rows)

    def _import_rows(self, conn, raw: dict) -> None:
        root = self._db.path.parent
        for key, meta in raw.items():
            if not EDITOR_PROJECT(meta) or meta["id"] != key or not PROJECT_ID.match(key):
                self._log("warning", f"skipping damaged entry {key!r} in projects.json")
                continue
            try:
                document = read_json(confine.within(root, FOLDER, "documents", key + ".json"), None, self._log)
                encoded = _encoded(document)
            except HttpError as err:  # a planted link, or over the bound: the project comes without it
                self._log("warning", f"not importing the document of {key!r}: {err.detail}")
                encoded = _encoded(None)
            conn.execute(
                "INSERT OR IGNORE INTO editor_projects (id, name, created_at, updated_at, document, duration,"
                " clip_count) VALUES (?, ?, ?, ?, ?, ?, ?)",
                (key, meta["name"], meta["created_at"], meta["updated_at"], *encoded),
            )

    def _find(self, project_id: str) -> None:
        if not isinstance(project_id, str) or not PROJECT_ID.match(project_id):
            raise HttpError(400, "Invalid project id")

    def listing_json(self) -> bytes:
        """{"projects": the list} as JSON text, made again only after a change."""
        return self._listing.text(lambda: {"projects": self.list()})

    def list(self) -> list:
        out = []
        for row in self._db.rows(f"SELECT {', '.join(LISTED)} FROM editor_projects ORDER BY updated_at DESC"):
            item = dict(zip(LISTED, row))
            if LISTED_ROW(item):
                out.append(item)
            else:
                self._log("warning", f"skipping damaged editor project {item['id']!r}")
        return out

    def get_json(self, project_id: str) -> bytes:
        """`get` as JSON text, read and encoded again only after the project changes."""
        self._find(project_id)
        return self._answers.made(project_id, lambda: self.get(project_id))

    def get(self, project_id: str) -> dict:
        self._find(project_id)
        row = self._db.row(
            "SELECT id, name, created_at, updated_at, document FROM editor_projects WHERE id = ?", (project_id,)
        )
        if row is None:
            raise HttpError(404, "Project not found")
        answer = dict(zip(("id", "name", "created_at", "updated_at"), row[:4]))
        document = None
        if row[4] is not None:
            try:
                document = json.loads(row[4])
            except (TypeError, ValueError):
                document = None
            if not isinstance(document, dict):
                self._log("warning", f"skipping the damaged document of {project_id!r}")
                document = None
        # The document travels in `data` only; no other copy of it is ever answered.
        return {**answer, "data": document}

    def create(self, name: str, document: Optional[dict]) -> dict:
        project_id = new_id("proj_")
        stamp = now_text()
        encoded = _encoded(document)

        def insert(conn) -> None:  # the count and the new row in one step: no other write comes between
            (count,) = conn.execute("SELECT count(*) FROM editor_projects").fetchone()
            if count >= MAX_PROJECTS:
                raise HttpError(409, f"The studio keeps at most {MAX_PROJECTS} editor projects; delete one first")
            conn.execute(
                "INSERT INTO editor_projects (id, name, created_at, updated_at, document, duration, clip_count)"
                " VALUES (?, ?, ?, ?, ?, ?, ?)",
                (project_id, name, stamp, stamp, *encoded),
            )

        self._db.write("the project", insert)
        self._listing.changed()
        return self.get(project_id)

    def update(self, project_id: str, name: Optional[str], document: Optional[dict]) -> dict:
        """Changes only what is given: a rename keeps the document, a save keeps the name.
        Answers the record without the document, which the page has just sent."""
        self._find(project_id)
        encoded = _encoded(document) if document is not None else None
        stamp = now_text()
        sets, params = ["updated_at = ?"], [stamp]
        if name is not None:
            sets.append("name = ?")
            params.append(name)
        if encoded is not None:
            sets += ["document = ?", "duration = ?", "clip_count = ?"]
            params += list(encoded)
        # The column names are ours; every value goes as a parameter.
        sql = f"UPDATE editor_projects SET {', '.join(sets)} WHERE id = ? RETURNING id, name, created_at, updated_at"
        found = self._db.write(
            "the project",
            lambda conn: conn.execute(sql, (*params, project_id)).fetchall(),
            then=lambda _: self._answers.changed(project_id),
        )
        if not found:
            raise HttpError(404, "Project not found")
        self._listing.changed()
        return dict(zip(("id", "name", "created_at", "updated_at"), found[0]))

    def delete(self, project_id: str) -> None:
        self._find(project_id)
        gone = self._db.write(
            "the project",
            lambda conn: conn.execute("DELETE FROM editor_projects WHERE id = ?", (project_id,)).rowcount,
            then=lambda _: self._answers.changed(project_id),
        )
        if not gone:
            raise HttpError(404, "Project not found")
        self._listing.changed()
