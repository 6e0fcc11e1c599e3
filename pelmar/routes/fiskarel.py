"""The timeline editor: its projects, its media (outputs and imports) and its render."""
import os
import re
import threading
from pathlib import Path

from ..errors import HttpError
from ..jobs.exports import ExportJobs
from ..media.render import plan_render
from ..media.sniff import sniff
from ..store.editor_media import EditorMedia, display_name
from ..store.editor_projects import EditorProjects
from ..web.router import DELETE, GET, MULTIPART, NO_BODY, POST, Endpoint
from . import fields

RENDER_CONTAINERS = (".mp4", ".mov", ".webm")
_NOT_A_PLAIN_NAME = re.compile(r"[\\/:\x00-\x1f\x7f]")
_UNSAFE_IN_NAME = re.compile(r"[^A-Za-z0-9_-]")


class _Editor:
    def __init__(self, app):
        self.projects = EditorProjects(app.config.data_dir, app.log)
        self.media = EditorMedia(app.config.data_dir, app.outputs, app.uploads, app.log)
        self.exports = ExportJobs(app.temp_dir, app.log)
        self.naming = threading.Lock()


def _editor(app) -> _Editor:
    return app.area_state("fiskarel", lambda: _Editor(app))


def _name(body: dict) -> str:
    return fields.text(body, "name", required=True, max_len=200).strip()


def _document(body: dict):
    value = body.get("data")
    if value is not None and not isinstance(value, dict):
        raise HttpError(400, "data must be a project document (an object) or null")
    return value


# --- projects ------------------------------------------------------------------------------

def list_projects(app, req):
    return {"projects": _editor(app).projects.list()}


def create_project(app, req):
    return _editor(app).projects.create(_name(req.body), _document(req.body))


def get_project(app, req):
    return _editor(app).projects.get(req.params["id"])


def update_project(app, req):
    name = _name(req.body) if "name" in req.body else None
    return _editor(app).projects.update(req.params["id"], name, _document(req.body))


def delete_project(app, req):
    _editor(app).projects.delete(req.params["id"])
    return {"ok": True}


# --- media ---------------------------------------------------------------------------------

def list_media(app, req):
    return {"media": _editor(app).media.items()}


def import_path(app, req):
    """A file the server already has: one the editor lists, or an output or upload by the
    reference other answers give ("generations/<name>", "uploads/<name>")."""
    media = _editor(app).media
    ref = fields.text(req.body, "path", required=True, max_len=4096)
    return media.add_existing(media.find(ref) or app.resolve(ref))


def import_upload(app, req):
    """Uploaded files (the field "files", repeated, or a single "file"), each stored under a
    name of ours and listed by the base of the name the client gave."""
    uploads = [*req.files.get("files", []), *req.files.get("file", [])]
    if not uploads:
        raise HttpError(400, 'Missing file field "files"')
    kinds = []
    for upload in uploads:   # all are checked before any is kept
        found = sniff(upload.data)
        if found is None:
            raise HttpError(400, f"{display_name(upload.filename, 'The file')} is not media this server reads")
        kinds.append("video" if found[0] == "webm" else found[0])
    media = _editor(app).media
    items = []
    for upload, kind in zip(uploads, kinds):
        stored = app.uploads.save(upload.data, kind)
        path = app.uploads.find(stored["filename"])
        items.append(media.add_upload(path, display_name(upload.filename, stored["filename"])))
        app.log("info", f"imported {stored['filename']} into the editor")
    return {"media": items}


# --- render --------------------------------------------------------------------------------

def _output_name(value) -> tuple:
    """(stem, extension) of the film's file name: a plain name in the outputs folder."""
    if value is None or value == "":
        return "fiskarel_export", ".mp4"
    if not isinstance(value, str) or len(value) > 200:
        raise HttpError(400, "output_path must be a file name")
    name = value.strip()
    if _NOT_A_PLAIN_NAME.search(name) or name.startswith(".") or not name:
        raise HttpError(400, "output_path must be a plain file name, without folders")
    stem, ext = os.path.splitext(name)
    ext = ext.lower()
    if ext not in RENDER_CONTAINERS:
        raise HttpError(400, "output_path must end in .mp4, .mov or .webm (frame sequences are not rendered)")
    stem = _UNSAFE_IN_NAME.sub("_", stem).lstrip("-")[:150] or "export"
    return stem, ext


def _free_name(app, stem: str, ext: str) -> str:
    """The name itself, or with a number added: a render never replaces an existing file."""
    candidate, n = stem + ext, 1
    while app.outputs.path_of(candidate) is not None or (app.outputs.folder / candidate).exists():
        n += 1
        candidate = f"{stem}_{n}{ext}"
    return candidate


def start_export(app, req):
    editor = _editor(app)
    stem, ext = _output_name(req.body.get("output_path"))
    plan = plan_render(req.body.get("manifest"), ext, editor.media.find)

    def keep_as(made: Path) -> dict:
        with editor.naming:
            name = _free_name(app, stem, ext)
            return app.keep_output(made, "fiskarel", ext, {"mode": "fiskarel"}, name=name)
    answer = editor.exports.start(plan, ext, keep_as)
    app.log("info", f"export {answer['job_id']} queued: {len(plan.clips)} clips, {plan.seconds:.2f} s")
    return answer


def export_status(app, req):
    return _editor(app).exports.status(req.params["job_id"])


def cancel_export(app, req):
    return _editor(app).exports.cancel(req.params["job_id"])


ROUTES = (
    GET("/api/fiskarel/projects", list_projects),
    POST("/api/fiskarel/projects", create_project),
    GET("/api/fiskarel/projects/{id}", get_project),
    Endpoint("PUT", "/api/fiskarel/projects/{id}", update_project),
    DELETE("/api/fiskarel/projects/{id}", delete_project),
    GET("/api/fiskarel/media", list_media, side_effects=True),   # runs ffprobe on files not yet seen
    POST("/api/fiskarel/import", import_path),
    POST("/api/fiskarel/import-media", import_upload, body=MULTIPART),
    POST("/api/fiskarel/export", start_export),
    GET("/api/fiskarel/export/{job_id}", export_status),
    POST("/api/fiskarel/export/{job_id}/cancel", cancel_export, body=NO_BODY),
)


def register(router, app) -> None:
    router.add_table(ROUTES, app)
