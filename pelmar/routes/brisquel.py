"""Retouch: picture operations answered at once as base64 PNG, the look-up tables, and the
video face swap, which is a queued job."""
import base64
import math
import re

from ..catalog.catalogues import LUTS, RESTYLE_STYLES
from ..errors import HttpError
from ..jobs.params import new_seed
from ..jobs.recipes.face_swap import face_swap_video as face_swap_recipe
from ..media import ffmpeg, retouch
from ..media.cube import cube_text
from ..media.picture import picture_png
from ..media.picture_check import PictureError, PictureTooLarge, picture_size
from ..store import confine
from ..store.files import disk_full
from ..store.names import new_name
from ..web.router import GET, MIB, MULTIPART, POST, BytesResponse, FileResponse
from . import fields

LUT_KEY = re.compile(r"^[a-z0-9][a-z0-9_-]{0,63}$")
MAX_REFERENCES = 8
# Operations carry whole pictures (and masks, references) as base64.
PICTURE_BODY = 128 * MIB
BUILTIN_LUTS = {key: (label, size, fn) for key, label, size, fn in LUTS}
CUBE_TYPE = "text/plain; charset=utf-8"
MEDIA_WAIT_SECONDS = 5.0  # the most an operation waits for the media workers and the pixel budget


def b64(data: bytes) -> str:
    return base64.b64encode(data).decode("ascii")


def _picture(app, value, key):
    return fields.b64_image(value, key, app.config.picture_limits)


def _picture_file(app, ref, key):
    """A stored picture the page names; checked as a sent one is, since the save
    location may hold files the server did not make."""
    path = app.resolve(ref, "image", "source picture" if key == "source_filename" else "picture")
    return path, fields.checked_picture(path.read_bytes(), key, app.config.picture_limits)


def _keep(app, png: bytes, submode: str, prompt: str = "") -> str:
    """Stores an operation's result as an output, so its file name can be shown and reused."""
    return app.keep_output(png, "edit", ".png", {"mode": "brisquel", "submode": submode, "prompt": prompt})["filename"]


def _run_op(app, fn):
    try:
        # Answered while the page waits: busy media workers refuse it rather than hold it.
        with ffmpeg.waits_within(MEDIA_WAIT_SECONDS), retouch.Workspace(app.work_dir, app.config.picture_limits) as ws:
            return fn(ws)
    except (ffmpeg.MediaError, OSError) as err:
        full = disk_full(err)
        if full is not None:
            raise full from err
        if isinstance(err, OSError):
            raise
        if isinstance(err, (ffmpeg.MediaTooLarge, ffmpeg.MediaBusy)):
            raise HttpError(err.status, str(err))
        app.log("warning", f"retouch operation failed: {err}")
        raise HttpError(422, "The picture could not be processed")
    except PictureTooLarge as err:
        raise HttpError(413, str(err))
    except ValueError:
        raise HttpError(400, "The picture could not be read")


def _image_from(app, body, key="image_b64", source_key="source_filename"):
    if body.get(key):
        return _picture(app, body[key], key)
    if source_key and body.get(source_key):
        return _picture_file(app, body[source_key], source_key)[1]
    raise HttpError(400, f"{key} is required")


def _result(app, png: bytes, submode: str, prompt: str = "") -> dict:
    try:
        picture_size(png)  # its size was checked before ffmpeg ran; this is whether it made one
    except PictureError:
        raise HttpError(422, "The picture could not be processed")
    return {"result_b64": b64(png), "filename": _keep(app, png, submode, prompt)}


def load(app, req):
    path, data = _picture_file(app, fields.text(req.body, "filename", required=True, max_len=300), "filename")
    return {"image_b64": b64(_run_op(app, lambda ws: retouch.to_png(ws, data))), "filename": path.name}


def upload(app, req):
    upload = req.file("file")
    data = upload.data
    found = app.uploads.save(data, "image", upload.filename)
    return {"image_b64": b64(_run_op(app, lambda ws: retouch.to_png(ws, data))), "filename": found["filename"]}


def edit(app, req):
    b = req.body
    data = _image_from(app, b, source_key=None)
    mask = _picture(app, b["mask_b64"], "mask_b64") if b.get("mask_b64") else None
    words = fields.text(b, "instruction", required=True)
    return _result(app, _run_op(app, lambda ws: retouch.tint(ws, data, mask, words, b.get("seed", 0))), "edit", words)


def restyle(app, req):
    b = req.body
    key = fields.text(b, "style_key", required=True, max_len=100)
    style = next((s for s in RESTYLE_STYLES if s[0] == key), None)
    if style is None:
        raise HttpError(400, "Unknown restyle style")
    data = _image_from(app, b, source_key=None)
    strength = fields.number(b, "strength", 1.0, 0, 2)
    return _result(
        app, _run_op(app, lambda ws: retouch.restyle(ws, data, style[3], style[4], strength)), "restyle", key
    )


def save(app, req):
    b = req.body
    data = _image_from(app, b, source_key=None)
    png = _run_op(app, lambda ws: retouch.to_png(ws, data))
    source = fields.text(b, "source_filename", "", max_len=300)
    if source:
        try:
            app.resolve(source, "image", "source picture")
        except HttpError as err:
            # The picture it came from may have been deleted since: the edit is still saved.
            if err.status != 404:
                raise
    return {"filename": _keep(app, png, "save", fields.text(b, "instruction", ""))}


def upscale(app, req):
    b = req.body
    target = fields.text(b, "target", "HD", 10)
    if target not in retouch.UPSCALE_LONG_SIDE:
        raise HttpError(400, "target must be HD, 2K or 4K")
    data = _image_from(app, b)
    return _result(app, _run_op(app, lambda ws: retouch.upscale(ws, data, target)), "upscale")


def enhance(app, req):
    b = req.body
    data = _image_from(app, b)
    strength = fields.number(b, "strength", 5, 0, 10)
    return _result(app, _run_op(app, lambda ws: retouch.enhance(ws, data, strength)), "enhance")


def reframe(app, req):
    b = req.body
    data = _image_from(app, b, source_key=None)
    target = fields.text(b, "target_ar", "1:1", 10)
    ox = fields.number(b, "offset_x", 0, -100000, 100000)
    oy = fields.number(b, "offset_y", 0, -100000, 100000)
    return _result(
        app, _run_op(app, lambda ws: retouch.reframe(ws, data, target, ox, oy)), "reframe", fields.text(b, "prompt", "")
    )


def zoom_out(app, req):
    b = req.body
    direction = fields.text(b, "direction", "", 10)
    if direction not in ("up", "down", "left", "right"):
        raise HttpError(400, "direction must be up, down, left or right")
    data = _image_from(app, b, source_key=None)
    return _result(
        app, _run_op(app, lambda ws: retouch.zoom_out(ws, data, direction)), "zoom-out", fields.text(b, "prompt", "")
    )


def zoom_scale(app, req):
    b = req.body
    factor = fields.number(b, "factor", None, 1.01, 10)
    if factor is None:
        raise HttpError(400, "factor is required")
    data = _image_from(app, b, source_key=None)
    return _result(
        app, _run_op(app, lambda ws: retouch.zoom_scale(ws, data, factor)), "zoom-scale", fields.text(b, "prompt", "")
    )


def multi_ref(app, req):
    b = req.body
    refs = b.get("reference_b64s") or []
    if not isinstance(refs, list) or not refs or len(refs) > MAX_REFERENCES:
        raise HttpError(400, f"reference_b64s must list 1 to {MAX_REFERENCES} pictures")
    pictures = [_picture(app, r, "reference_b64s") for r in refs]
    base = _picture(app, b["image_b64"], "image_b64") if b.get("image_b64") else None
    words = fields.text(b, "instruction", "")
    seed = b.get("seed", 0) if isinstance(b.get("seed"), int) else 0
    return _result(app, _run_op(app, lambda ws: retouch.multi_ref(ws, base, pictures, words, seed)), "multi-ref", words)


def smart_select(app, req):
    b = req.body
    data = _image_from(app, b, source_key=None)
    points, labels = b.get("points"), b.get("point_labels")
    if (
        not isinstance(points, list)
        or not isinstance(labels, list)
        or len(points) != len(labels)
        or not points
        or len(points) > 200
    ):
        raise HttpError(400, "points and point_labels must be lists of the same length")
    try:
        pts = [(float(p[0]), float(p[1])) for p in points]
    except (TypeError, ValueError, IndexError, OverflowError):
        raise HttpError(400, "points must be [x, y] pairs")
    if not all(math.isfinite(c) for pt in pts for c in pt):
        raise HttpError(400, "points must be [x, y] pairs")
    if not all(lab in (0, 1) for lab in labels):
        raise HttpError(400, "point_labels must be 1 or 0")
    try:
        return {"mask_b64": b64(retouch.smart_select_mask(data, pts, labels))}
    except ValueError:
        raise HttpError(400, "The picture could not be read")


def remove_bg(app, req):
    data = _picture(app, req.body.get("image"), "image")
    return {"result_b64": b64(_run_op(app, lambda ws: retouch.remove_background(ws, data)))}


def detect_faces(app, req):
    data = _picture(app, req.body.get("image"), "image")

    def find(ws):
        boxes = retouch.face_boxes(data)
        return [
            {
                "index": i,
                "score": round(0.97 - 0.08 * i, 2),
                "box": list(box),
                "thumbnail_b64": b64(retouch.face_thumbnail(ws, data, box)),
            }
            for i, box in enumerate(boxes)
        ]

    return {"faces": _run_op(app, find)}


def face_swap(app, req):
    b = req.body
    target = _picture(app, b.get("target_image"), "target_image")
    face = _picture(app, b.get("source_face"), "source_face")
    boxes = _run_op(app, lambda ws: retouch.face_boxes(target))
    index = fields.number(b, "target_face_index", 0, 0, 64, integer=True)
    if not boxes:
        raise HttpError(400, "No faces detected")
    if not fields.boolean(b, "swap_all"):
        if index >= len(boxes):
            raise HttpError(400, "No face with that index")
        boxes = [boxes[index]]
    weight = fields.number(b, "swap_weight", 1.0, 0, 1)
    return {"result_b64": b64(_run_op(app, lambda ws: retouch.face_swap(ws, target, face, boxes, weight)))}


def face_swap_video(app, req):
    b = req.body
    source = app.resolve(fields.text(b, "video_path", required=True, max_len=300), "video", "video")
    face = _picture(app, b.get("source_face"), "source_face")
    # The face picture lives in the work folder for the job's run; the folder is cleared at start.
    face_file = app.work_dir / new_name("face", ".png")
    face_file.write_bytes(_run_op(app, lambda ws: retouch.to_png(ws, face)))
    params = {"source_path": source, "prompt": "face swap", "seed": new_seed(), "submode": "face-swap"}
    return app.submit_job("video", params, face_swap_recipe(app, params, face_file), load_gb=5.0)


def restyle_styles(app, req):
    return [
        {"key": k, "display_name": n, "category": c, "thumbnail_url": f"/api/brisquel/restyle-thumbnails/{k}.png"}
        for k, n, c, _, _ in RESTYLE_STYLES
    ]


def restyle_thumbnail(app, req):
    key = req.params["name"][:-4] if req.params["name"].endswith(".png") else ""
    style = next((st for st in RESTYLE_STYLES if st[0] == key), None)
    if style is None:
        raise HttpError(404, "No such picture")
    thumbs = app.area_state("restyle-thumbnails", dict)
    if key not in thumbs:
        base = picture_png("restyle sample", 7, 160, 160)
        thumbs[key] = _run_op(app, lambda ws: retouch.restyle(ws, base, style[3], style[4], 1.0))
    return BytesResponse(thumbs[key], "image/png")


# The largest table the page reads is 256³ rows; 40 bytes a row and a MiB of header and
# comments is more than any writer needs, and keeps a huge file from being read at all.
MAX_CUBE_BYTES = 256**3 * 40 + MIB


def lut_list(app, req):
    data = app.config.data_dir
    luts_dir = data / "luts"
    entries = [{"key": k, "label": label} for k, (label, _, _) in BUILTIN_LUTS.items()]
    if luts_dir.is_dir():
        for path in sorted(luts_dir.glob("*.cube")):
            key = path.stem.lower()
            if (
                LUT_KEY.match(key)
                and key not in BUILTIN_LUTS
                and path.stem == key
                and confine.existing_file(data, "luts", path.name)
            ):
                entries.append({"key": key, "label": path.stem.replace("_", " ").title()})
    return {"luts": entries}


def _builtin_cube(app, key: str) -> bytes:
    """Our own tables, written once per server (the finest takes a moment to sample)."""
    made = app.area_state("cube-tables", dict)
    if key not in made:
        label, size, fn = BUILTIN_LUTS[key]
        made[key] = cube_text(label, size, fn).encode("utf-8")
    return made[key]


def lut_file(app, req):
    key = req.params["key"]
    if not LUT_KEY.match(key):
        raise HttpError(400, "Invalid table key")
    if key in BUILTIN_LUTS:
        return BytesResponse(_builtin_cube(app, key), CUBE_TYPE)
    path = confine.existing_file(app.config.data_dir, "luts", f"{key}.cube")
    if path is None:
        raise HttpError(404, "No such table")
    size = path.stat().st_size
    if size > MAX_CUBE_BYTES:
        raise HttpError(
            413,
            f"The table file is {size // MIB} MiB; a 256-point table needs at most {MAX_CUBE_BYTES // MIB} MiB",
        )
    return FileResponse(path, CUBE_TYPE)


ROUTES = (
    POST("/api/brisquel/load", load),
    *(
        POST(f"/api/brisquel/{path}", fn, max_body=PICTURE_BODY)
        for path, fn in [
            ("edit", edit),
            ("restyle", restyle),
            ("save", save),
            ("upscale", upscale),
            ("enhance", enhance),
            ("reframe", reframe),
            ("zoom-out", zoom_out),
            ("zoom-scale", zoom_scale),
            ("multi-ref", multi_ref),
            ("smart-select", smart_select),
            ("remove-bg", remove_bg),
            ("detect-faces", detect_faces),
            ("face-swap", face_swap),
            ("face-swap/video", face_swap_video),
        ]
    ),
    POST("/api/brisquel/upload", upload, body=MULTIPART),
    GET("/api/brisquel/restyle-styles", restyle_styles),
    GET("/api/brisquel/restyle-thumbnails/{name}", restyle_thumbnail, by_tag=True),  # ffmpeg; an <img>
    GET("/api/brisquel/luts", lut_list),
    GET("/api/brisquel/luts/{key}", lut_file),
)
