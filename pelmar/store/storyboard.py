"""Storyboard projects: one record per project, its shots in order and each shot's takes,
saved in <data>/orbek/projects.json. Shots are numbered 1..N in list order and renumbered
after every change; each also has a `shot_id` that never changes, which jobs and takes hold
on to, so a reorder never sends a result or a take to another shot."""
import copy
import threading
import time
from pathlib import Path
from typing import Callable, List, Optional, Tuple

from ..errors import HttpError
from .names import new_id
from .outputs import output_url
from .records import JsonDict, RecordResource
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
    """The stored projects. Every change is read, made and written under one lock, so a
    finishing job and a page request never overwrite each other's edits."""

    def __init__(self, root: Path, log):
        self.records = JsonDict(root, "orbek/projects.json", log, PROJECT)
        self._resource = RecordResource(self.records, "Project not found")
        self._lock = threading.RLock()

    def all(self) -> List[dict]:
        return sorted(self.records.values(), key=lambda p: p.get("updated_at") or "", reverse=True)

    def get(self, project_id: str) -> dict:
        return copy.deepcopy(self.records.get(self._resource.find(project_id)))

    def add(self, project: dict) -> None:
        self.records.put(project["id"], project)

    def change(self, project_id: str, edit: Callable[[dict], object]):
        """Runs `edit` on a copy of the project and stores the copy; a failing edit stores nothing."""
        with self._lock:
            project = self.get(project_id)
            result = edit(project)
            project["updated_at"] = now_text()
            self.records.put(project_id, project)
            return result

    def delete(self, project_id: str) -> dict:
        with self._lock:
            return self._resource.delete(project_id)

    def find_take(self, kind: str, take_id: str) -> Optional[Tuple[str, str]]:
        """(project id, shot id) of a take; take ids are unique across every project."""
        takes_key = TAKE_KINDS[kind][0]
        for project in self.records.values():
            for shot in project.get("shots") or []:
                if any(t.get("take_id") == take_id for t in shot.get(takes_key, [])):
                    return project["id"], shot["shot_id"]
        return None
