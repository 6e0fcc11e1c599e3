"""Storyboard projects: one record per project, its shots in order and each shot's takes,
kept in the records database. Shots are numbered 1..N in list order and renumbered
after every change; each also has a `shot_id` that never changes, which jobs and takes hold
on to, so a reorder never sends a result or a take to another shot."""
import json
import threading
import time
from pathlib import Path
from typing import Callable, Dict, List, Optional, Tuple

from ..errors import HttpError
from .names import new_id
from .outputs import output_url
from .database import Database
from .files import TooLarge
from .list_cache import ListCache, TextsByKey
from .records import encode, import_json_file
from .shapes import a_list, record, text

# The stages a project can be stored at ("project-list" is the page's home, never stored).
STAGES = (
    "concept",
    "duration",
    "characters",
    "synopses",
    "style",
    "breakdown",
    "storyboard",
    "motion-prompts",
    "video-generation",
    "final-review",
)
FRAME_MODES = ("first", "last", "both", "none")
VIDEO_MODES = ("fast", "quality", "best")
SHOT_META_FIELDS = ("shot_type", "camera_angle")
TAKE_KINDS = {"image": ("image_takes", "image_url"), "video": ("video_takes", "video_url")}

PROJECT = record(id=text, name=text, mode=text, stage=text, shots=a_list)
_INTERNAL_SHOT_FIELDS = ("image_takes", "video_takes")


def now_text() -> str:
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())


def new_project(name: str, concept: str, mode: str, medium: str) -> dict:
    stamp = now_text()
    return {
        "id": new_id("proj_"),
        "name": name,
        "concept": concept,
        "mode": mode,
        "medium": medium,
        "image_model": "z-image",
        "duration_seconds": None,
        "skip_characters": False,
        "stage": "concept" if mode == "ai" else "style",
        "status": "concept",
        "synopses": [],
        "selected_synopsis": None,
        "style_recommendation": None,
        "selected_style": None,
        "shots": [],
        "created_at": stamp,
        "updated_at": stamp,
    }


def new_shot(prompt: str = "", duration: float = 3, **fields) -> dict:
    shot = {
        "shot_id": new_id("shot_"),
        "shot_number": 0,
        "image_prompt": prompt,
        "motion_prompt": "",
        "recommended_duration": duration,
        "shot_type": "",
        "camera_angle": "",
        "characters": [],
        "image_url": None,
        "video_url": None,
        "frame_mode": "first",
        "custom_last_frame_path": None,
        "video_mode": "fast",
        "image_takes": [],
        "video_takes": [],
    }
    shot.update(fields)
    return shot


def public_shot(shot: dict) -> dict:
    return {k: v for k, v in shot.items() if k not in _INTERNAL_SHOT_FIELDS}


def public_project(project: dict) -> dict:
    return {**project, "shots": [public_shot(s) for s in project.get("shots") or []]}


def summary(project: dict) -> dict:
    keys = ("id", "name", "concept", "mode", "medium", "status", "stage", "created_at", "updated_at")
    return {**{k: project.get(k) for k in keys}, "shot_count": len(project.get("shots") or [])}


def renumber(shots: List[dict]) -> List[dict]:
    for i, shot in enumerate(shots, 1):
        shot["shot_number"] = i
    return shots


def shot_at(project: dict, number: int) -> dict:
    for shot in project["shots"]:
        if shot["shot_number"] == number:
            return shot
    raise HttpError(404, "Shot not found")


def shot_with_id(project: dict, shot_id: str) -> Optional[dict]:
    return next((s for s in project.get("shots") or [] if s.get("shot_id") == shot_id), None)


def insert_shot(project: dict, after: int, shot: dict) -> None:
    shots = project["shots"]
    if not 0 <= after <= len(shots):
        raise HttpError(400, f"insert_after must be between 0 and {len(shots)}")
    shots.insert(after, shot)
    renumber(shots)


def move_shot(project: dict, from_number: int, to_after: int) -> None:
    """Moves shot `from_number` behind the shot whose number, before the move, is `to_after`
    (0: to the front)."""
    shots = project["shots"]
    moving = shot_at(project, from_number)
    if to_after == from_number:
        return
    anchor = shot_at(project, to_after) if to_after else None
    shots.remove(moving)
    shots.insert(shots.index(anchor) + 1 if anchor else 0, moving)
    renumber(shots)


def remove_shot(project: dict, number: int) -> dict:
    shot = shot_at(project, number)
    project["shots"].remove(shot)
    renumber(project["shots"])
    return shot


def refresh_status(project: dict) -> None:
    """The list badge once shots exist: all pictures made, all videos made, or neither yet."""
    shots = project.get("shots") or []
    if not shots:
        return
    if all(s.get("video_url") for s in shots):
        project["status"] = "complete"
    elif all(s.get("image_url") for s in shots):
        project["status"] = "images-done"
    else:
        project["status"] = "prompts-ready"


def shot_file(outputs, shot: dict, kind: str) -> Optional[Path]:
    """The stored output behind a shot's current picture or video, if it is still there."""
    url, prefix = shot.get(TAKE_KINDS[kind][1]), output_url("")
    return outputs.path_of(url[len(prefix) :]) if isinstance(url, str) and url.startswith(prefix) else None


def add_take(shot: dict, kind: str, filename: str) -> dict:
    """A finished picture or video becomes the shot's newest take and its current one."""
    takes_key, url_key = TAKE_KINDS[kind]
    take = {"take_id": new_id("take_"), "filename": filename, "created": time.time()}
    shot[takes_key] = [take, *shot.get(takes_key, [])]
    shot[url_key] = output_url(filename)
    return take


def public_takes(shot: dict, kind: str) -> List[dict]:
    takes_key, url_key = TAKE_KINDS[kind]
    return [{"take_id": t["take_id"], url_key: output_url(t["filename"])} for t in shot.get(takes_key, [])]


def activate_take(shot: dict, kind: str, take_id: str) -> None:
    takes_key, url_key = TAKE_KINDS[kind]
    take = next((t for t in shot.get(takes_key, []) if t["take_id"] == take_id), None)
    if take is None:
        raise HttpError(404, "Take not found")
    shot[url_key] = output_url(take["filename"])


def drop_take(shot: dict, kind: str, take_id: str) -> bool:
    """Removes a take; when it was the current one, the newest remaining take (or none)
    becomes current."""
    takes_key, url_key = TAKE_KINDS[kind]
    takes = shot.get(takes_key, [])
    gone = next((t for t in takes if t["take_id"] == take_id), None)
    if gone is None:
        return False
    shot[takes_key] = [t for t in takes if t is not gone]
    if shot.get(url_key) == output_url(gone["filename"]):
        shot[url_key] = output_url(shot[takes_key][0]["filename"]) if shot[takes_key] else None
    return True


class Projects:
    """The stored projects: a row per project (the list's fields as columns, the rest as JSON)
    and a row per shot, so an edit of one shot writes that shot's row and the project's.
    The changes of one project take turns (a finishing job and a page request never overwrite
    each other's edits), each made on the newest state handed to the database, committed or
    not, so a change waits for the one before it to be made, not to be committed; changes of
    other projects go on meanwhile. Readers get what is committed. A change made on one that
    then failed fails too. The list's fields of every project are kept in memory (read from
    their columns at start, replaced after each commit), with each entry's JSON text, so the
    list is made again after a change without reading the database."""

    def __init__(self, db: Database, log):
        self._db = db
        self._log = log
        self._locks = tuple(threading.RLock() for _ in range(_LOCK_STRIPES))
        self._listing = ListCache()
        self._answers = TextsByKey()  # each project as the page gets it, until it changes
        self._listed_lock = threading.Lock()
        self._listed: Dict[str, tuple] = {}  # id: (updated_at, order of creation, JSON text)
        self._made = 0
        self._handed: Dict[str, _Handed] = {}  # projects whose newest change is not committed yet
        import_json_file(db, db.path.parent, LEGACY, log, self._import_rows)
        self._load_summaries()

    def _lock_of(self, project_id: str) -> threading.RLock:
        return self._locks[hash(project_id) % _LOCK_STRIPES]

    # --- rows -----------------------------------------------------------------------------------

    def _skip(self, what: str) -> None:
        self._log("warning", f"skipping damaged {what} in the storyboard records")

    def _import_rows(self, conn, raw: dict) -> None:
        for key, project in raw.items():
            if PROJECT(project) and all(isinstance(s, dict) for s in project["shots"]):
                for shot in project["shots"]:
                    if not isinstance(shot.get("shot_id"), str):
                        shot["shot_id"] = new_id("shot_")
                try:
                    _run(conn, _statements(project, _encoded(project), {})[0])
                except HttpError as err:  # over a bound: left in the old file
                    self._log("warning", f"not importing {key!r}: {err.detail}")
            else:
                self._log("warning", f"skipping damaged entry {key!r} in {Path(LEGACY).name}")

    def _read(self, project_id: str) -> Tuple[dict, Dict[str, tuple]]:
        """The project as committed and, by shot id, the (position, text) of each shot row."""
        row = self._db.row("SELECT body FROM storyboard_projects WHERE id = ?", (project_id,))
        shot_rows = self._db.rows(
            "SELECT shot_id, position, body FROM storyboard_shots WHERE project_id = ? ORDER BY position",
            (project_id,),
        )
        return self._from_rows(project_id, row[0] if row else None, shot_rows)

    def _newest(self, project_id: str) -> Tuple[dict, Dict[str, tuple]]:
        """As `_read`, with the changes handed to the database and not yet committed."""
        handed = self._handed.get(project_id)
        if handed is None:
            return self._read(project_id)
        return self._from_rows(project_id, handed.body, handed.shot_rows)

    def _from_rows(self, project_id: str, body: Optional[str], shot_rows) -> Tuple[dict, Dict[str, tuple]]:
        project = _parsed(body) if body is not None else None
        if project is None:
            if body is not None:
                self._skip(f"project {project_id!r}")
            raise HttpError(404, "Project not found")
        shots, seen = [], {}
        for shot_id, position, body in shot_rows:
            shot = _parsed(body)
            if shot is None or shot.get("shot_id") != shot_id:
                self._skip(f"shot {shot_id!r} of {project_id!r}")
                continue
            shots.append(shot)
            seen[shot_id] = (position, body)
        project["shots"] = renumber(shots)
        return project, seen

    # --- the page's requests ----------------------------------------------------------------

    def _load_summaries(self) -> None:
        listed = {}
        for row in self._db.rows(f"SELECT {', '.join(SUMMARY_COLUMNS)} FROM storyboard_projects ORDER BY rowid"):
            item = dict(zip(SUMMARY_COLUMNS, row))
            if SUMMARY(item):
                self._made += 1
                listed[item["id"]] = (item["updated_at"] or "", self._made, _summary_text(item))
            else:
                self._skip(f"project {item.get('id')!r}")
        self._listed = listed

    def _listed_as(self, item: dict) -> None:
        """The list's entry of a project as just committed."""
        with self._listed_lock:
            listed = dict(self._listed)
            old = listed.pop(item["id"], None)
            if SUMMARY(item):
                if old is None:
                    self._made += 1
                listed[item["id"]] = (item["updated_at"] or "", old[1] if old else self._made, _summary_text(item))
            else:
                self._skip(f"project {item.get('id')!r}")
            self._listed = listed
        self._listing.changed()
        self._answers.changed(item["id"])

    def _unlisted(self, project_id: str) -> None:
        with self._listed_lock:
            listed = dict(self._listed)
            listed.pop(project_id, None)
            self._listed = listed
        self._listing.changed()
        self._answers.changed(project_id)

    def listing_json(self) -> bytes:
        """{"projects": the summaries, newest first} as JSON text, made again only after a change."""

        def make() -> bytes:
            entries = sorted(self._listed.values(), key=lambda e: e[1])  # equal times: the older first
            entries.sort(key=lambda e: e[0], reverse=True)
            return b'{"projects":[' + b",".join(e[2] for e in entries) + b"]}"

        return self._listing.made(make)

    def get(self, project_id: str) -> dict:
        return self._read(project_id)[0]

    def public_json(self, project_id: str) -> bytes:
        """The project as the page gets it, as JSON text, read again only after it changes."""
        return self._answers.made(project_id, lambda: public_project(self.get(project_id)))

    def add(self, project: dict) -> None:
        encoded = _encoded(project)
        statements, _ = _statements(project, encoded, {})
        entry = summary(project)

        def insert(conn) -> None:  # the count and the new rows in one step: no other write comes between
            (count,) = conn.execute("SELECT count(*) FROM storyboard_projects").fetchone()
            if count >= MAX_PROJECTS:
                raise HttpError(409, f"The studio keeps at most {MAX_PROJECTS} storyboard projects; delete one first")
            _run(conn, statements)

        self._db.write("the project", insert, then=lambda _: self._listed_as(entry))

    def _hand(self, project_id: str, step, then, body: Optional[str], shot_rows: list):
        """Hands a change of the project to the database (under the project's lock) and keeps
        the state it leaves as the project's newest until it is committed."""
        handed = self._handed.get(project_id)
        write = self._db.submit("the project", step, then=then, after=handed.write if handed else None)
        if handed is None:
            handed = self._handed[project_id] = _Handed()
        handed.body, handed.shot_rows, handed.write = body, shot_rows, write
        handed.count += 1
        return handed, write

    def _committed(self, project_id: str, handed: "_Handed", write) -> None:
        """Waits for the commit of a handed change; the newest state is forgotten once it is
        committed, or when a change failed (those made on it fail too)."""
        try:
            write.wait()
        finally:
            with self._lock_of(project_id):
                handed.count -= 1
                if (handed.count == 0 or write.error is not None) and self._handed.get(project_id) is handed:
                    del self._handed[project_id]

    def change(self, project_id: str, edit: Callable[[dict], object]):
        """Runs `edit` on a copy of the project and stores the rows it changed; a failing edit
        stores nothing."""
        with self._lock_of(project_id):
            project, seen = self._newest(project_id)
            result = edit(project)
            project["updated_at"] = now_text()
            encoded = _encoded(project)
            statements, shot_rows = _statements(project, encoded, seen)
            entry = summary(project)
            handed, write = self._hand(
                project_id,
                lambda conn: _run(conn, statements),
                lambda _: self._listed_as(entry),
                encoded[0],
                shot_rows,
            )
        self._committed(project_id, handed, write)
        return result

    def delete(self, project_id: str) -> dict:
        with self._lock_of(project_id):
            project = self._newest(project_id)[0]

            def remove(conn) -> None:
                conn.execute("DELETE FROM storyboard_shots WHERE project_id = ?", (project_id,))
                conn.execute("DELETE FROM storyboard_projects WHERE id = ?", (project_id,))

            handed, write = self._hand(project_id, remove, lambda _: self._unlisted(project_id), None, [])
        self._committed(project_id, handed, write)
        return project

    def find_take(self, kind: str, take_id: str) -> Optional[Tuple[str, str]]:
        """(project id, shot id) of a take; take ids are unique across every project."""
        takes_key = TAKE_KINDS[kind][0]
        for project_id, shot_id, body in self._db.rows(
            "SELECT project_id, shot_id, body FROM storyboard_shots WHERE instr(body, ?) > 0", (take_id,)
        ):
            shot = _parsed(body) or {}
            takes = shot.get(takes_key)
            if isinstance(takes, list) and any(isinstance(t, dict) and t.get("take_id") == take_id for t in takes):
                return project_id, shot_id
        return None


LEGACY = "orbek/projects.json"
_LOCK_STRIPES = 64  # projects share a lock only when their ids fall on the same one
MAX_PROJECTS = 1000
MAX_SHOTS = 500
MAX_PROJECT_BYTES = 16 * 1024 * 1024
SUMMARY_COLUMNS = (
    "id",
    "name",
    "concept",
    "mode",
    "medium",
    "status",
    "stage",
    "created_at",
    "updated_at",
    "shot_count",
)
SUMMARY = record(id=text, name=text, mode=text, stage=text, shot_count=lambda n: isinstance(n, int))


def _summary_text(item: dict) -> bytes:
    return json.dumps(item, separators=(",", ":")).encode("utf-8")


def _parsed(body) -> Optional[dict]:
    try:
        value = json.loads(body)
    except (TypeError, ValueError):
        return None
    return value if isinstance(value, dict) else None


def _encoded(project: dict) -> Tuple[str, List[str]]:
    """The project's row text (without its shots) and each shot's, checked against the bounds."""
    shots = project.get("shots") or []
    if len(shots) > MAX_SHOTS:
        raise HttpError(413, f"A project holds at most {MAX_SHOTS} shots")
    body = encode({k: v for k, v in project.items() if k != "shots"})
    shot_texts = [encode(shot) for shot in shots]
    size = len(body) + sum(len(t) for t in shot_texts)
    if size > MAX_PROJECT_BYTES:
        raise TooLarge("The project", MAX_PROJECT_BYTES)
    return body, shot_texts


def _statements(project: dict, encoded: Tuple[str, List[str]], seen: Dict[str, tuple]):
    """The statements that write the project's row, the shot rows that changed or moved,
    and drop the shots that are gone; and the (shot id, position, text) of its shot rows
    after them."""
    body, shot_texts = encoded
    fields = summary(project)
    statements = [
        (
            "INSERT INTO storyboard_projects (id, name, concept, mode, medium, status, stage, created_at, updated_at,"
            " shot_count, body) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET"
            " name = excluded.name, concept = excluded.concept, mode = excluded.mode, medium = excluded.medium,"
            " status = excluded.status, stage = excluded.stage, created_at = excluded.created_at,"
            " updated_at = excluded.updated_at, shot_count = excluded.shot_count, body = excluded.body",
            (*(fields[c] for c in SUMMARY_COLUMNS), body),
        )
    ]
    kept, rows = set(), []
    for position, (shot, text_) in enumerate(zip(project.get("shots") or [], shot_texts)):
        shot_id = shot.get("shot_id")
        kept.add(shot_id)
        rows.append((shot_id, position, text_))
        if seen.get(shot_id) != (position, text_):
            statements.append(
                (
                    "INSERT INTO storyboard_shots (project_id, shot_id, position, body) VALUES (?, ?, ?, ?)"
                    " ON CONFLICT (project_id, shot_id) DO UPDATE SET position = excluded.position,"
                    " body = excluded.body",
                    (project["id"], shot_id, position, text_),
                )
            )
    for gone in set(seen) - kept:
        statements.append(("DELETE FROM storyboard_shots WHERE project_id = ? AND shot_id = ?", (project["id"], gone)))
    return statements, rows


def _run(conn, statements) -> None:
    for sql, params in statements:
        conn.execute(sql, params)


class _Handed:
    """A project's newest state handed to the database: its row text (None once deleted),
    its shot rows, and the write that makes it."""

    __slots__ = ("body", "shot_rows", "write", "count")

    def __init__(self):
        self.body = None
        self.shot_rows = []
        self.write = None
        self.count = 0  # its changes not yet committed
