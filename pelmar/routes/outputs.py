"""Finished outputs (list, delete, files with byte ranges, logs), uploads and video facts."""
from functools import partial

from ..errors import HttpError
from ..media import ffmpeg
from ..store.names import check_name
from ..web.files import content_type_for
from ..web.router import DELETE, GET, MULTIPART, POST, BytesResponse, FileResponse


def list_outputs(app, req):
    return BytesResponse(app.outputs.listing_json(), "application/json")


def delete_output(app, req):
    name = check_name(req.params["name"])
    if not app.outputs.delete(name):
        raise HttpError(404, "Output not found")
    app.log("info", f"deleted output {name}")
    return {"ok": True, "deleted": name}


def output_file(app, req):
    name = check_name(req.params["name"])
    # Uploads are shown from the same address as outputs (trim previews, enhance sources).
    path = app.outputs.path_of(name) or app.uploads.find(name)
    if path is None or path.name != name:
        raise HttpError(404, "File not found")
    return FileResponse(path, content_type_for(path))


def output_log(app, req):
    path = app.outputs.log_file(check_name(req.params["name"]))
    if path is None:
        raise HttpError(404, "Log not found")
    return FileResponse(path, content_type_for(path))


def video_info(app, req):
    path = app.resolve(req.query.get("path", ""), "video", "video")
    try:
        return ffmpeg.media_info(path)
    except ffmpeg.MediaError as err:
        raise HttpError(422, str(err))


def upload(app, req, kind: str):
    upload = req.file("file")
    result = app.uploads.save(upload.path, kind, upload.filename)
    app.log("info", f"stored {kind} upload {result['filename']}")
    return result


ROUTES = (
    GET("/api/outputs", list_outputs),
    GET("/api/outputs/logs/{name}", output_log),
    GET("/api/outputs/{name}", output_file),
    DELETE("/api/outputs/{name}", delete_output),
    GET("/api/video-info", video_info, side_effects=True),  # runs ffprobe
    *(POST(f"/api/upload/{kind}", partial(upload, kind=kind), body=MULTIPART) for kind in ("image", "video", "audio")),
)
