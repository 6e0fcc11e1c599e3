"""Storyboard projects: the list, each project's stored fields and stage, its shots (added,
moved, deleted, edited), the takes of each shot, and the project's download."""
import json
import re
import shutil
import zipfile

from ..catalog.catalogues import IMAGE_MODEL_KEYS
from ..errors import HttpError
from ..jobs import storyboard_text as writer
from ..jobs.queue import FINISHED
from ..store import storyboard as sb
from ..store.files import TooLarge
from ..turns import waits
from ..web.router import DELETE, GET, NO_BODY, PATCH, POST, PUT, SMALL_BODY, BytesResponse, WrittenResponse
from . import fields

MODES = ("ai", "manual")
MAX_SYNOPSES = 50
MAX_SYNOPSES_BYTES = 1024 * 1024
SHOT_SECONDS = (0.1, 600)


def durations(app, req):
    return {"durations": writer.duration_options()}


def list_projects(app, req):
    return BytesResponse(app.storyboard.listing_json(), "application/json")


def create_project(app, req):
    b = req.body
    project = sb.new_project(
        fields.text(b, "name", "", 200).strip(),
        fields.text(b, "concept", "", 20000),
        fields.one_of(b, "mode", MODES, "ai"),
        fields.text(b, "medium", "", 50) or "freeform",
    )
    app.storyboard.add(project)
    return sb.public_project(project)


def get_project(app, req):
    return BytesResponse(app.storyboard.public_json(req.params["id"]), "application/json")


def _project_changes(b: dict) -> dict:
    changes = {}
    if "concept" in b:
        changes["concept"] = fields.text(b, "concept", "", 20000)
    if "medium" in b:
        changes["medium"] = fields.text(b, "medium", "", 50) or "freeform"
    if "image_model" in b:
        changes["image_model"] = fields.one_of(b, "image_model", IMAGE_MODEL_KEYS, "z-image")
    if "duration_seconds" in b:
        changes["duration_seconds"] = fields.number(b, "duration_seconds", None, 1, 3600, integer=True)
    if "skip_characters" in b:
        changes["skip_characters"] = fields.boolean(b, "skip_characters")
    if "stage" in b:
        changes["stage"] = fields.one_of(b, "stage", sb.STAGES, None)
        if changes["stage"] is None:
            raise HttpError(400, "stage must be given")
    if "synopses" in b:
        synopses = b["synopses"]
        if (
            not isinstance(synopses, list)
            or len(synopses) > MAX_SYNOPSES
            or not all(isinstance(s, dict) for s in synopses)
        ):
            raise HttpError(400, "synopses must be a list of objects")
        if len(json.dumps(synopses, separators=(",", ":"))) > MAX_SYNOPSES_BYTES:
            raise TooLarge("The synopses", MAX_SYNOPSES_BYTES)
        changes["synopses"] = synopses
    if "selected_synopsis" in b:
        changes["selected_synopsis"] = fields.json_object(b, "selected_synopsis")
    if "selected_style" in b:
        changes["selected_style"] = fields.text(b, "selected_style", None, 200)
    return changes


def update_project(app, req):
    changes = _project_changes(req.body)  # checked whole before anything is stored
    app.storyboard.change(req.params["id"], lambda p: p.update(changes))
    return {"ok": True}


def delete_project(app, req):
    pid = app.storyboard.delete(req.params["id"])["id"]
    # Its waiting and running shot jobs would only make files nobody can place.
    for item in app.queue.items():
        if item.get("orbek_project_id") == pid and item["status"] not in FINISHED:
            try:
                app.queue.cancel(item["id"])
            except HttpError:  # it ended meanwhile
                pass
    return {"ok": True}


def _file_name(project: dict) -> str:
    stem = re.sub(r"[^A-Za-z0-9_-]+", "_", project.get("name") or "").strip("_")[:60]
    return (stem or "storyboard") + ".zip"


@waits  # a zip of every shot's files
def download(app, req):
    """A zip of every shot's current picture and video, named by shot number, written as it
    is sent: the first bytes go at once, and no more than a piece is in memory."""
    project = app.storyboard.get(req.params["id"])
    entries = []
    for shot in project["shots"]:
        for kind in ("image", "video"):
            path = sb.shot_file(app.outputs, shot, kind)
            if path is not None:  # else never made, or removed from the gallery since
                entries.append((path, f"shot_{shot['shot_number']:02d}_{kind}{path.suffix.lower()}"))
    if not entries:
        raise HttpError(404, "Nothing to download yet: no shot has a picture or a video")

    def write(out):
        # Stored, not deflated: pictures and videos are compressed already.
        with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as archive:
            for path, name in entries:
                # A MiB at a time: fewer turns of Python between the reads and the sends.
                with open(path, "rb") as source, archive.open(zipfile.ZipInfo.from_file(path, name), "w") as entry:
                    shutil.copyfileobj(source, entry, 1024 * 1024)

    return WrittenResponse(write, "application/zip", attachment=_file_name(project))


# --- shots -------------------------------------------------------------------------------------


def _shots(project: dict) -> dict:
    return {"shots": [sb.public_shot(s) for s in project["shots"]]}


def _change_shots(app, req, edit):
    def run(project):
        edit(project)
        sb.refresh_status(project)
        return _shots(project)

    return app.storyboard.change(req.params["id"], run)


def add_shot(app, req):
    b = req.body
    prompt = fields.text(b, "prompt", "", 20000)
    duration = fields.number(b, "duration", 3, *SHOT_SECONDS)
    after = fields.number(b, "insert_after", None, 0, 10**6, integer=True)
    return _change_shots(
        app,
        req,
        lambda p: sb.insert_shot(p, len(p["shots"]) if after is None else after, sb.new_shot(prompt, duration)),
    )


def reorder_shots(app, req):
    b = req.body
    moving = fields.number(b, "from_number", None, 1, 10**6, integer=True)
    after = fields.number(b, "to_after", None, 0, 10**6, integer=True)
    if moving is None or after is None:
        raise HttpError(400, "from_number and to_after are required")
    return _change_shots(app, req, lambda p: sb.move_shot(p, moving, after))


def delete_shot(app, req):
    number = fields.path_number(req)
    return _change_shots(app, req, lambda p: sb.remove_shot(p, number))


def _edit_shot(app, req, changes: dict):
    number = fields.path_number(req)
    app.storyboard.change(req.params["id"], lambda p: sb.shot_at(p, number).update(changes))


def shot_duration(app, req):
    duration = fields.number(req.body, "duration", None, *SHOT_SECONDS)
    if duration is None:
        raise HttpError(400, "duration is required")
    _edit_shot(app, req, {"recommended_duration": duration})
    return {"ok": True}


def shot_meta(app, req):
    field = fields.one_of(req.body, "field", sb.SHOT_META_FIELDS)
    if field is None:
        raise HttpError(400, "field is required")
    _edit_shot(app, req, {field: fields.text(req.body, "value", "", 200)})
    return {"ok": True}


def shot_prompt(app, req):
    prompt = fields.text(req.body, "prompt", "", 20000)
    if fields.boolean(req.body, "refine"):
        project = app.storyboard.get(req.params["id"])
        prompt = writer.refine(prompt, writer.style_name(project.get("selected_style"), app.installed_styles.get))
    _edit_shot(app, req, {"image_prompt": prompt})
    return {"prompt": prompt}


def shot_motion_prompt(app, req):
    prompt = fields.text(req.body, "motion_prompt", "", 20000)
    _edit_shot(app, req, {"motion_prompt": prompt})
    return {"motion_prompt": prompt}


def frame_config(app, req):
    b = req.body
    changes = {}
    if "frame_mode" in b:
        changes["frame_mode"] = fields.one_of(b, "frame_mode", sb.FRAME_MODES, "first")
    if "custom_last_frame_path" in b:
        ref = fields.text(b, "custom_last_frame_path", None, 300) or None
        if ref:  # only a picture this server handed out (an output or an upload), never a path as given
            app.resolve(ref, "image", "last frame")
        changes["custom_last_frame_path"] = ref
    _edit_shot(app, req, changes)
    return {"ok": True}


# --- takes -------------------------------------------------------------------------------------


def _list_takes(kind):
    def handler(app, req):
        shot = sb.shot_at(app.storyboard.get(req.params["id"]), fields.path_number(req))
        # The earlier takes only: the current picture or video is the shot's own.
        url_key = sb.TAKE_KINDS[kind][1]
        return {"takes": [t for t in sb.public_takes(shot, kind) if t[url_key] != shot.get(url_key)]}

    return handler


def _activate_take(kind):
    def handler(app, req):
        number = fields.path_number(req)

        def run(project):
            sb.activate_take(sb.shot_at(project, number), kind, req.params["take"])
            sb.refresh_status(project)

        app.storyboard.change(req.params["id"], run)
        return {"ok": True}

    return handler


def _delete_take(kind):
    def handler(app, req):
        take_id = req.params["take"]
        found = app.storyboard.find_take(kind, take_id)
        if found is None:
            raise HttpError(404, "Take not found")
        project_id, shot_id = found

        def run(project):
            shot = sb.shot_with_id(project, shot_id)
            if shot is None or not sb.drop_take(shot, kind, take_id):
                raise HttpError(404, "Take not found")
            sb.refresh_status(project)

        app.storyboard.change(project_id, run)
        return {"ok": True}

    return handler


ROUTES = (
    GET("/api/orbek/durations", durations),
    GET("/api/orbek/projects", list_projects),
    POST("/api/orbek/projects", create_project),
    GET("/api/orbek/projects/{id}", get_project),
    PUT("/api/orbek/projects/{id}", update_project, max_body=sb.MAX_PROJECT_BYTES + SMALL_BODY),
    DELETE("/api/orbek/projects/{id}", delete_project),
    GET("/api/orbek/projects/{id}/download", download),
    POST("/api/orbek/projects/{id}/shots", add_shot),
    POST("/api/orbek/projects/{id}/shots/reorder", reorder_shots),
    DELETE("/api/orbek/projects/{id}/shots/{n}", delete_shot),
    PUT("/api/orbek/projects/{id}/shots/{n}/duration", shot_duration),
    PUT("/api/orbek/projects/{id}/shots/{n}/meta", shot_meta),
    PUT("/api/orbek/shots/{id}/{n}/prompt", shot_prompt),
    PUT("/api/orbek/shots/{id}/{n}/motion-prompt", shot_motion_prompt),
    PATCH("/api/orbek/shots/{id}/{n}/frame-config", frame_config),
    GET("/api/orbek/shots/{id}/{n}/image-takes", _list_takes("image")),
    POST("/api/orbek/shots/{id}/{n}/image-takes/{take}/activate", _activate_take("image"), body=NO_BODY),
    DELETE("/api/orbek/image-takes/{take}", _delete_take("image")),
    GET("/api/orbek/shots/{id}/{n}/takes", _list_takes("video")),
    POST("/api/orbek/shots/{id}/{n}/takes/{take}/activate", _activate_take("video"), body=NO_BODY),
    DELETE("/api/orbek/takes/{take}", _delete_take("video")),
)
