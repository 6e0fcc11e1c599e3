"""Retouch: picture operations answered at once as base64 PNG, the look-up tables, and the
video face swap, which is a queued job."""
import base64
import math
import re

from ..catalog.catalogues import LUTS, RESTYLE_STYLES
from ..jobs import kinds
from ..media import ffmpeg, retouch
from ..media.picture import picture_png
from ..store import confine
from ..store.names import new_name
from ..web.router import MULTIPART, BytesResponse, HttpError
from . import fields
from .queue import new_seed, submit

LUT_KEY = re.compile(r"^[a-z0-9][a-z0-9_-]{0,63}$")
LUT_SIZE = 17
MAX_REFERENCES = 8


def cube_text(label: str, fn) -> str:
    n = LUT_SIZE
    lines = [f'TITLE "{label}"', f"LUT_3D_SIZE {n}", "DOMAIN_MIN 0.0 0.0 0.0", "DOMAIN_MAX 1.0 1.0 1.0"]
    for b in range(n):
        for g in range(n):
            for r in range(n):   # red changes fastest
                out = fn(r / (n - 1), g / (n - 1), b / (n - 1))
                lines.append(" ".join(f"{max(0.0, min(1.0, c)):.6f}" for c in out))
    return "\n".join(lines) + "\n"


def b64(data: bytes) -> str:
    return base64.b64encode(data).decode("ascii")


def register(router, app) -> None:
    data = app.config.data_dir
    luts_dir = data / "luts"
    builtin_luts = {key: (label, fn) for key, label, fn in LUTS}

    limits = app.config.picture_limits

    def picture(value, key):
        return fields.b64_image(value, key, limits)

    def picture_file(ref, key):
        """A stored picture the page names; checked as a sent one is, since the save
        location may hold files the server did not make."""
        path = app.resolve(ref, "image", "source picture" if key == "source_filename" else "picture")
        return path, fields.checked_picture(path.read_bytes(), key, limits)

    def workspace():
        return retouch.Workspace(app.work_dir)

    def keep(png: bytes, submode: str, prompt: str = "", mode: str = "brisquel") -> str:
        """Stores an operation's result as an output, so its file name can be shown and reused."""
        name = new_name("edit", ".png")
        app.outputs.add_bytes(png, name, {"mode": mode, "submode": submode, "prompt": prompt})
        app.hub.publish("output_ready", {"filename": name, "type": "image"})
        return name

    def run_op(fn):
        try:
            with workspace() as ws:
                return fn(ws)
        except ffmpeg.MediaError as err:
            app.log("warning", f"retouch operation failed: {err}")
            raise HttpError(422, "The picture could not be processed")
        except ValueError:
            raise HttpError(400, "The picture could not be read")

    def image_from(body, key="image_b64", source_key="source_filename"):
        if body.get(key):
            return picture(body[key], key)
        if source_key and body.get(source_key):
            return picture_file(body[source_key], source_key)[1]
        raise HttpError(400, f"{key} is required")

    def result(png: bytes, submode: str, prompt: str = "") -> dict:
        return {"result_b64": b64(png), "filename": keep(png, submode, prompt)}

    def load(req):
        path, data = picture_file(fields.text(req.body, "filename", required=True, max_len=300), "filename")
        return {"image_b64": b64(run_op(lambda ws: retouch.to_png(ws, data))), "filename": path.name}

    def upload(req):
        data = req.file("file").data
        found = app.uploads.save(data, "image")
        return {"image_b64": b64(run_op(lambda ws: retouch.to_png(ws, data))), "filename": found["filename"]}

    def edit(req):
        b = req.body
        data = image_from(b, source_key=None)
        mask = picture(b["mask_b64"], "mask_b64") if b.get("mask_b64") else None
        words = fields.text(b, "instruction", required=True)
        return result(run_op(lambda ws: retouch.tint(ws, data, mask, words, b.get("seed", 0))), "edit", words)

    def restyle(req):
        b = req.body
        key = fields.text(b, "style_key", required=True, max_len=100)
        style = next((s for s in RESTYLE_STYLES if s[0] == key), None)
        if style is None:
            raise HttpError(400, "Unknown restyle style")
        data = image_from(b, source_key=None)
        strength = fields.number(b, "strength", 1.0, 0, 2)
        return result(run_op(lambda ws: retouch.restyle(ws, data, style[3], style[4], strength)), "restyle", key)

    def save(req):
        b = req.body
        data = image_from(b, source_key=None)
        png = run_op(lambda ws: retouch.to_png(ws, data))
        if b.get("source_filename"):
            app.resolve(b["source_filename"], "image", "source picture")
        return {"filename": keep(png, "save", fields.text(b, "instruction", ""))}

    def upscale(req):
        b = req.body
        target = fields.text(b, "target", "HD", 10)
        if target not in retouch.UPSCALE_LONG_SIDE:
            raise HttpError(400, "target must be HD, 2K or 4K")
        data = image_from(b)
        return result(run_op(lambda ws: retouch.upscale(ws, data, target)), "upscale")

    def enhance(req):
        b = req.body
        data = image_from(b)
        strength = fields.number(b, "strength", 5, 0, 10)
        return result(run_op(lambda ws: retouch.enhance(ws, data, strength)), "enhance")

    def reframe(req):
        b = req.body
        data = image_from(b, source_key=None)
        target = fields.text(b, "target_ar", "1:1", 10)
        ox = fields.number(b, "offset_x", 0, -100000, 100000)
        oy = fields.number(b, "offset_y", 0, -100000, 100000)
        return result(run_op(lambda ws: retouch.reframe(ws, data, target, ox, oy)), "reframe",
                      fields.text(b, "prompt", ""))

    def zoom_out(req):
        b = req.body
        direction = fields.text(b, "direction", "", 10)
        if direction not in ("up", "down", "left", "right"):
            raise HttpError(400, "direction must be up, down, left or right")
        data = image_from(b, source_key=None)
        return result(run_op(lambda ws: retouch.zoom_out(ws, data, direction)), "zoom-out", fields.text(b, "prompt", ""))

    def zoom_scale(req):
        b = req.body
        factor = fields.number(b, "factor", None, 1.01, 10)
        if factor is None:
            raise HttpError(400, "factor is required")
        data = image_from(b, source_key=None)
        return result(run_op(lambda ws: retouch.zoom_scale(ws, data, factor)), "zoom-scale", fields.text(b, "prompt", ""))

    def multi_ref(req):
        b = req.body
        refs = b.get("reference_b64s") or []
        if not isinstance(refs, list) or not refs or len(refs) > MAX_REFERENCES:
            raise HttpError(400, f"reference_b64s must list 1 to {MAX_REFERENCES} pictures")
        pictures = [picture(r, "reference_b64s") for r in refs]
        base = picture(b["image_b64"], "image_b64") if b.get("image_b64") else None
        words = fields.text(b, "instruction", "")
        seed = b.get("seed", 0) if isinstance(b.get("seed"), int) else 0
        return result(run_op(lambda ws: retouch.multi_ref(ws, base, pictures, words, seed)), "multi-ref", words)

    def smart_select(req):
        b = req.body
        data = image_from(b, source_key=None)
        points, labels = b.get("points"), b.get("point_labels")
        if (not isinstance(points, list) or not isinstance(labels, list) or len(points) != len(labels)
                or not points or len(points) > 200):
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

    def remove_bg(req):
        data = picture(req.body.get("image"), "image")
        return {"result_b64": b64(run_op(lambda ws: retouch.remove_background(ws, data)))}

    def detect_faces(req):
        data = picture(req.body.get("image"), "image")

        def find(ws):
            boxes = retouch.face_boxes(data)
            return [{"index": i, "score": round(0.97 - 0.08 * i, 2), "box": list(box),
                     "thumbnail_b64": b64(retouch.face_thumbnail(ws, data, box))} for i, box in enumerate(boxes)]
        return {"faces": run_op(find)}

    def face_swap(req):
        b = req.body
        target = picture(b.get("target_image"), "target_image")
        face = picture(b.get("source_face"), "source_face")
        boxes = run_op(lambda ws: retouch.face_boxes(target))
        index = fields.number(b, "target_face_index", 0, 0, 64, integer=True)
        if not fields.boolean(b, "swap_all"):
            if index >= len(boxes):
                raise HttpError(400, "No face with that index")
            boxes = [boxes[index]]
        weight = fields.number(b, "swap_weight", 1.0, 0, 1)
        return {"result_b64": b64(run_op(lambda ws: retouch.face_swap(ws, target, face, boxes, weight)))}

    def face_swap_video(req):
        b = req.body
        source = app.resolve(fields.text(b, "video_path", required=True, max_len=300), "video", "video")
        face = picture(b.get("source_face"), "source_face")
        # The face picture lives in the work folder for the job's run; the folder is cleared at start.
        face_file = app.work_dir / new_name("face", ".png")
        face_file.write_bytes(run_op(lambda ws: retouch.to_png(ws, face)))
        params = {"source_path": source, "prompt": "face swap", "seed": new_seed(), "submode": "face-swap"}
        run = kinds.video_transform(app, {**params, "mode": "video"}, [
            "video_loading", ("video_stage1", 4), ("video_encoding", 1)], "null", overlay_image=face_file)
        return submit(app, "video", params, run, load_gb=5.0)

    def restyle_styles(req):
        return [{"key": k, "display_name": n, "category": c, "thumbnail_url": f"/api/brisquel/restyle-thumbnails/{k}.png"}
                for k, n, c, _, _ in RESTYLE_STYLES]

    thumbs = {}

    def restyle_thumbnail(req):
        key = req.params["name"][:-4] if req.params["name"].endswith(".png") else ""
        style = next((st for st in RESTYLE_STYLES if st[0] == key), None)
        if style is None:
            raise HttpError(404, "No such picture")
        if key not in thumbs:
            base = picture_png("restyle sample", 7, 160, 160)
            thumbs[key] = run_op(lambda ws: retouch.restyle(ws, base, style[3], style[4], 1.0))
        return BytesResponse(thumbs[key], "image/png")

    def lut_list(req):
        entries = [{"key": k, "label": label} for k, (label, _) in builtin_luts.items()]
        if luts_dir.is_dir():
            for path in sorted(luts_dir.glob("*.cube")):
                key = path.stem.lower()
                if (LUT_KEY.match(key) and key not in builtin_luts and path.stem == key
                        and confine.existing_file(data, "luts", path.name)):
                    entries.append({"key": key, "label": path.stem.replace("_", " ").title()})
        return {"luts": entries}

    def lut_file(req):
        key = req.params["key"]
        if not LUT_KEY.match(key):
            raise HttpError(400, "Invalid table key")
        if key in builtin_luts:
            label, fn = builtin_luts[key]
            return BytesResponse(cube_text(label, fn).encode("utf-8"), "text/plain; charset=utf-8")
        path = confine.existing_file(data, "luts", f"{key}.cube")
        if path is None:
            raise HttpError(404, "No such table")
        return BytesResponse(path.read_bytes(), "text/plain; charset=utf-8")

    for path, fn in [("load", load), ("edit", edit), ("restyle", restyle), ("save", save), ("upscale", upscale),
                     ("enhance", enhance), ("reframe", reframe), ("zoom-out", zoom_out), ("zoom-scale", zoom_scale),
                     ("multi-ref", multi_ref), ("smart-select", smart_select), ("remove-bg", remove_bg),
                     ("detect-faces", detect_faces), ("face-swap", face_swap), ("face-swap/video", face_swap_video)]:
        router.post(f"/api/brisquel/{path}", fn)
    router.post("/api/brisquel/upload", upload, body=MULTIPART)
    router.get("/api/brisquel/restyle-styles", restyle_styles)
    router.get("/api/brisquel/restyle-thumbnails/{name}", restyle_thumbnail, side_effects=True)  # ffmpeg
    router.get("/api/brisquel/luts", lut_list)
    router.get("/api/brisquel/luts/{key}", lut_file)
