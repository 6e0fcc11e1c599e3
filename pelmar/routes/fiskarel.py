"""The timeline editor: its projects, its media (outputs and imports), its render, and the
generations of the workspace (a prompt and a clip for a gap, a new take of an asset)."""
import math
import os
import re
import shutil
import threading
from pathlib import Path

from ..catalog.catalogues import nearest_ratio
from ..errors import HttpError
from ..jobs import editor_text
from ..jobs.awaited import finished_item
from ..jobs.exports import ExportJobs
from ..jobs.markers import failure_for
from ..jobs.recipes import editor as generate
from ..media import ffmpeg
from ..catalog.catalogues import LUTS
from ..media.cube import cube_text
from ..media.render_plan import plan_render
from ..store import confine
from ..media.sniff import sniff
from ..store.editor_media import EditorMedia, public_path
from ..store.names import display_name
from ..store.editor_projects import MAX_DOCUMENT_BYTES, EditorProjects
from ..media.kinds import media_type
from ..store.outputs import output_url
from ..web.router import DELETE, GET, MIB, MULTIPART, NO_BODY, POST, PUT, SMALL_BODY, BytesResponse
from . import fields

RENDER_CONTAINERS = (".mp4", ".mov", ".webm", ".wav")  # and no extension: a folder of PNG frames
LUT_KEY = re.compile(r"^[a-z0-9][a-z0-9_-]{0,63}$")
MAX_LUT_BYTES = 64 * 1024 * 1024  # well past a 65-point table
DOCUMENT_BODY = MAX_DOCUMENT_BYTES + SMALL_BODY
# A render manifest at its bounds: 500 clips a track, 2000 subtitles of 2000 characters.
MANIFEST_BODY = 32 * MIB
SOUND_OR_VIDEO = (".mp4", ".mov", ".webm")
_NOT_A_PLAIN_NAME = re.compile(r"[\\/:\x00-\x1f\x7f]")
_UNSAFE_IN_NAME = re.compile(r"[^A-Za-z0-9_-]")
# The page's own ids ("asset-<time>-<n>"): looked up in the saved document, never used as a path.
ASSET_ID = re.compile(r"^[A-Za-z0-9][A-Za-z0-9_-]{0,127}$")
# No picture comes with the request: an image-to-video clip starts from a frame drawn from the prompt.
GAP_MODES = {"text-to-video": "video", "image-to-video": "video", "text-to-image": "image"}
MAX_GENERATED_SECONDS = 300.0
DEFAULT_TAKE_SECONDS = 5.0
MAX_PROMPT = 4000


class _Editor:
    def __init__(self, app):
        self.projects = EditorProjects(app.db, app.log)
        self.media = EditorMedia(app.db, app.outputs, app.uploads, app.log)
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
    return BytesResponse(_editor(app).projects.listing_json(), "application/json")


def create_project(app, req):
    return _editor(app).projects.create(_name(req.body), _document(req.body))


def get_project(app, req):
    return BytesResponse(_editor(app).projects.get_json(req.params["id"]), "application/json")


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
    name of ours and listed by the base of the name the client gave. Files that are not media
    are skipped and named with the reason; only a request with no media at all is refused."""
    uploads = [*req.files.get("files", []), *req.files.get("file", [])]
    if not uploads:
        raise HttpError(400, 'Missing file field "files"')
    kept, skipped = [], []
    for upload in uploads:
        found = sniff(upload.head())
        name = display_name(upload.filename, "The file")
        if found is None:
            skipped.append({"name": name, "reason": "not media this server reads"})
        else:
            kept.append((upload, "video" if found[0] == "webm" else found[0]))
    if not kept:
        raise HttpError(400, "; ".join(f"{s['name']} is {s['reason']}" for s in skipped))
    media = _editor(app).media
    items = []
    for upload, kind in kept:
        path = _stored_upload(app, upload.path, kind)
        items.append(media.add_upload(path, display_name(upload.filename, path.name)))
        app.log("info", f"imported {path.name} into the editor")
    return {"media": items, "skipped": skipped}


def _stored_upload(app, source: Path, kind: str) -> Path:
    """Stores an upload. MP4 and WebM hold sound alone as well (a browser's recording is
    WebM), so such a file is asked what it holds and kept as a sound when it has no picture."""
    path = app.uploads.find(app.uploads.save(source, kind)["filename"])
    if kind != "video" or path.suffix not in SOUND_OR_VIDEO:
        return path
    try:
        info = ffmpeg.media_info(path)
    except ffmpeg.MediaError:
        return path
    if not info.get("has_audio") or info.get("width"):
        return path
    sound = app.uploads.find(app.uploads.save(path, "audio")["filename"])
    path.unlink(missing_ok=True)
    return sound


# --- generations ---------------------------------------------------------------------------


def _project(app, body: dict, required: bool):
    """The project the request names (checked to be one of ours), or None when none is named
    and none is needed."""
    project_id = fields.text(body, "project_id", "", 200)
    if not project_id:
        if required:
            raise HttpError(400, "project_id is required")
        return None
    return _editor(app).projects.get(project_id)


def _kept_file(app, item: dict, kind: str) -> Path:
    url = item.get(generate.URL_KEYS[kind]) or ""
    path = app.outputs.path_of(url.rsplit("/", 1)[-1])
    if path is None:
        raise HttpError(500, "The generated file was not kept")
    return path


def _generated(app, kind: str, prompt: str, seconds: float, ratio: str, made=None) -> Path:
    """Runs one generation through the queue and waits for its file."""
    mode, params, run = generate.generation(app, kind, prompt, seconds, ratio)
    if made is not None:
        run = generate.with_thumbnail(app, run, kind, made)
    item = app.submit_job(mode, params, run, [prompt], generate.LOAD_GB[kind])
    return _kept_file(app, finished_item(app.queue, item["id"]), kind)


def gap_suggest(app, req):
    b = req.body
    context = fields.text(b, "context", "", MAX_PROMPT)
    media = _editor(app).media
    around = [media.described(fields.text(b, key, None, 4096)) for key in ("before_clip_path", "after_clip_path")]
    failure = failure_for([context])
    if failure:
        raise HttpError(500, failure)
    return {"prompt": editor_text.gap_prompt(context, *around)}


def gap_generate(app, req):
    b = req.body
    prompt = fields.text(b, "prompt", required=True, max_len=MAX_PROMPT).strip()
    kind = GAP_MODES[fields.one_of(b, "mode", tuple(GAP_MODES), "text-to-video")]
    seconds = fields.number(b, "duration", None, 0, MAX_GENERATED_SECONDS)
    if not seconds:
        raise HttpError(400, "duration must be a length above 0 seconds")
    project = _project(app, b, required=False)
    path = _generated(app, kind, prompt, seconds, "16:9")
    app.log("info", f"filled a {seconds:.2f} s gap{' of ' + project['id'] if project else ''} with {path.name}")
    answer = _editor(app).media.item(path, path.name)
    if kind == "image":
        answer["duration"] = seconds  # a picture lasts as long as the gap it fills
    return answer


def _saved_asset(project: dict, asset_id: str) -> dict:
    assets = (project.get("data") or {}).get("assets")
    found = (
        next((a for a in assets if isinstance(a, dict) and a.get("id") == asset_id), None)
        if isinstance(assets, list)
        else None
    )
    if found is None:
        raise HttpError(404, "Asset not found in the saved project; save the project and try again")
    return found


def _positive(value, most: float):
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value) or value <= 0:
        return None
    return min(float(value), most)


def _take_facts(media: EditorMedia, asset: dict):
    """(kind, seconds, ratio) of a new take: from the asset's file when it is one of ours,
    else from the numbers the saved document holds, each checked."""
    path = media.find(asset.get("path"))
    if path is not None:
        kind = media_type(path.name)
        seconds, width, height = media.facts(path)
    else:
        kind = asset.get("type")
        seconds, width, height = (asset.get(k) for k in ("duration", "width", "height"))
    if not isinstance(kind, str) or kind not in generate.URL_KEYS:
        raise HttpError(400, "The asset is not a picture, video or sound")
    seconds = _positive(seconds, MAX_GENERATED_SECONDS) or DEFAULT_TAKE_SECONDS
    width, height = _positive(width, 100000), _positive(height, 100000)
    return kind, seconds, nearest_ratio(width, height) if width and height else "16:9"


def retake(app, req):
    b = req.body
    asset_id = fields.text(b, "asset_id", required=True, max_len=128)
    if not ASSET_ID.match(asset_id):
        raise HttpError(400, "Invalid asset id")
    prompt = fields.text(b, "prompt", required=True, max_len=MAX_PROMPT)
    project = _project(app, b, required=True)
    kind, seconds, ratio = _take_facts(_editor(app).media, _saved_asset(project, asset_id))
    made = {}
    path = _generated(app, kind, prompt, seconds, ratio, made)
    app.log("info", f"new take {path.name} of {asset_id} in {project['id']}")
    return {"url": output_url(path.name), "path": public_path(path), "thumbnail": made["thumbnail"]}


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
    if ext not in RENDER_CONTAINERS + ("",):
        raise HttpError(400, "output_path must end in .mp4, .mov, .webm or .wav, or have no extension for PNG frames")
    stem = _UNSAFE_IN_NAME.sub("_", stem).lstrip("-")[:150] or "export"
    return stem, ext


def _free_name(app, stem: str, ext: str) -> str:
    """The name itself, or with a number added: a render never replaces an existing file."""
    candidate, n = stem + ext, 1
    while app.outputs.path_of(candidate) is not None or (app.outputs.folder / candidate).exists():
        n += 1
        candidate = f"{stem}_{n}{ext}"
    return candidate


def _lut_finder(app):
    """A table by its key: our own tables by their text, the user's from the data folder."""
    builtin = {key: (label, size, fn) for key, label, size, fn in LUTS}

    def find(key: str):
        if not LUT_KEY.match(key):
            return None
        if key in builtin:
            made = app.area_state("cube-tables", dict)  # sampled once per server
            if key not in made:
                made[key] = cube_text(*builtin[key]).encode("utf-8")
            return made[key].decode("utf-8")
        path = confine.existing_file(app.config.data_dir, "luts", f"{key}.cube")
        if path is None or path.stat().st_size > MAX_LUT_BYTES:
            return None
        return path

    return find


def _keep_frames(app, made: Path, name: str) -> dict:
    """A folder of numbered frames, moved into the outputs folder under its own name."""
    target = confine.within(app.outputs.writable_folder(), name)
    shutil.move(str(made), str(target))
    frames = sum(1 for _ in target.glob("frame_*.png"))
    app.log("info", f"frames written: {name}/ ({frames})")
    return {"filename": name, "type": "folder", "frames": frames}


def start_export(app, req):
    editor = _editor(app)
    stem, ext = _output_name(req.body.get("output_path"))
    plan = plan_render(req.body.get("manifest"), ext, editor.media.find, _lut_finder(app))
    if plan.output.audio == "only" and not ext:
        ext = ".wav"  # sound alone is a WAV, whatever the name left out

    def keep_as(made: Path) -> dict:
        with editor.naming:
            name = _free_name(app, stem, ext)
            if not ext:
                return _keep_frames(app, made, name)
            return app.keep_output(made, "fiskarel", ext, {"mode": "fiskarel"}, name=name)

    answer = editor.exports.start(plan, ext, keep_as)
    app.log("info", f"export {answer['job_id']} queued: {plan.clip_count} clips, {plan.seconds:.2f} s")
    return answer


def export_status(app, req):
    return _editor(app).exports.status(req.params["job_id"])


def cancel_export(app, req):
    return _editor(app).exports.cancel(req.params["job_id"])


ROUTES = (
    GET("/api/fiskarel/projects", list_projects),
    POST("/api/fiskarel/projects", create_project, max_body=DOCUMENT_BODY),
    GET("/api/fiskarel/projects/{id}", get_project),
    PUT("/api/fiskarel/projects/{id}", update_project, max_body=DOCUMENT_BODY),
    DELETE("/api/fiskarel/projects/{id}", delete_project),
    GET("/api/fiskarel/media", list_media, side_effects=True),  # runs ffprobe on files not yet seen
    POST("/api/fiskarel/import", import_path),
    POST("/api/fiskarel/import-media", import_upload, body=MULTIPART),
    POST("/api/fiskarel/gap-suggest", gap_suggest),
    POST("/api/fiskarel/gap-generate", gap_generate),
    POST("/api/fiskarel/retake", retake),
    POST("/api/fiskarel/export", start_export, max_body=MANIFEST_BODY),
    GET("/api/fiskarel/export/{job_id}", export_status),
    POST("/api/fiskarel/export/{job_id}/cancel", cancel_export, body=NO_BODY),
)
