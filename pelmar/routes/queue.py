"""The job queue: listing, cancelling, and every queued job kind of the core client."""
import re
import secrets

from ..catalog.catalogues import BUILTIN_STYLES, IMAGE_MODEL_KEYS, RATIO_BY_KEY, VELUNT_PRESETS, nearest_ratio
from ..jobs import kinds
from ..jobs.markers import strip_markers
from ..media.camera import CAMERA_PATHS
from ..media.ffmpeg import media_info
from ..media.picture_check import picture_size
from ..web.router import HttpError
from . import fields

# The page's colour field takes "#" and up to six digits as typed; its swatch shows black
# for a colour not yet complete, and so does the job.
HEX_COLOUR = re.compile(r"^#([0-9a-fA-F]{0,6})$")

# Preset look of the video restyle, as ffmpeg filters of ours.
VELUNT_FILTERS = {
    "anime_look": "edgedetect=mode=colormix:high=0.25:low=0.1,eq=saturation=1.5",
    "oil_paint": "boxblur=2:1,eq=saturation=1.35:contrast=1.1",
    "claymation": "boxblur=3:1,eq=saturation=1.6:contrast=1.05",
    "golden_hour": "colorbalance=rs=0.18:gs=0.06:bs=-0.18,eq=brightness=0.03",
    "night_city": "eq=brightness=-0.12:saturation=1.3,colorbalance=bs=0.22:rs=-0.05",
}


def new_seed() -> int:
    return secrets.randbelow(2147483647)


def enhance_prompt(prompt: str, style_key: str, enhance: bool) -> str:
    if not enhance or not prompt.strip():
        return ""
    style = next((s for s in BUILTIN_STYLES if s["key"] == style_key), None)
    words = f", {style['trigger_words']}" if style and style["trigger_words"] else ""
    return f"{strip_markers(prompt).rstrip('. ')}{words}, rich detail, balanced composition, natural light"


def submit(app, mode: str, params: dict, run, texts=(), load_gb: float = 6.0) -> dict:
    item = app.queue.submit(mode, params, run, texts)  # a refused job loads no model
    with app.vram_lock:
        app.vram_used_gb = min(22.0, max(app.vram_used_gb, 1.2 + load_gb))
    return item


def _trim(body):
    start = fields.number(body, "trim_start", None, 0, 86400)
    end = fields.number(body, "trim_end", None, 0, 86400)
    if start is not None and end is not None and end <= start:
        raise HttpError(400, "trim_end must be after trim_start")
    return start, end


def frame_ratio(picture) -> str:
    """Without a chosen ratio a video takes the shape of its first frame, so a portrait
    picture is not cropped into a wide clip; text to video stays 16:9."""
    if picture is None:
        return "16:9"
    try:
        width, height = picture_size(picture.read_bytes())
    except (OSError, ValueError):
        return "16:9"
    return nearest_ratio(width, height) if width > 0 and height > 0 else "16:9"


def register(router, app) -> None:
    def list_queue(req):
        return {"items": app.queue.items()}

    def cancel(req):
        return app.queue.cancel(req.params["id"])

    def queue_image(req):
        b = req.body
        prompt = fields.text(b, "prompt", required=True)
        style = fields.text(b, "style", "default", 200)
        model = fields.text(b, "model", "z-image", 50)
        if model not in IMAGE_MODEL_KEYS:
            raise HttpError(400, "Unknown image model")
        ratio = fields.text(b, "aspect_ratio", "9:16", 20)
        if ratio not in RATIO_BY_KEY:
            raise HttpError(400, "Unknown aspect ratio")
        seed = fields.seed(b)
        params = {"prompt": prompt, "style": style, "aspect_ratio": ratio, "model": model,
                  "seed": new_seed() if seed is None else seed,
                  "camera_angle": fields.text(b, "camera_angle", None, 100),
                  "character_ids": fields.text_list(b, "character_ids"),
                  "language": fields.text(b, "language", "en", 10),
                  "enhanced_prompt": enhance_prompt(prompt, style, fields.boolean(b, "enhance"))}
        return submit(app, "image", params, kinds.image(app, params), [prompt])

    def queue_video(req):
        b = req.body
        source = fields.text(b, "source_image_id", "", 300)
        params = {
            "video_prompt": fields.text(b, "video_prompt", ""),
            "camera_movement": fields.text(b, "camera_movement", None, 100),
            "duration": fields.number(b, "duration", 5, 1, 40),
            "fps": fields.number(b, "fps", 24, 8, 60, integer=True),
            "video_mode": fields.text(b, "video_mode", "fast", 20),
            "aspect_ratio": fields.text(b, "aspect_ratio", "", 20),
            "seed": fields.seed(b),
            "source_path": app.resolve(source, "image", "source image") if source else None,
        }
        if params["camera_movement"] and params["camera_movement"] not in CAMERA_PATHS:
            raise HttpError(400, "Unknown camera movement")
        if not params["aspect_ratio"]:
            params["aspect_ratio"] = frame_ratio(params["source_path"])
        if params["aspect_ratio"] not in RATIO_BY_KEY:
            raise HttpError(400, "Unknown aspect ratio")
        if params["seed"] is None:
            params["seed"] = new_seed()
        last = fields.text(b, "last_frame_image_id", "", 300)
        params["last_frame_path"] = app.resolve(last, "image", "last frame") if last else None
        if fields.text(b, "mid_frame_image_id", "", 300):
            app.resolve(b["mid_frame_image_id"], "image", "middle frame")
        audio = fields.text(b, "audio_file_id", "", 300)
        params["audio_path"] = app.resolve(audio, "audio", "audio file") if audio else None
        params["enhanced_prompt"] = enhance_prompt(params["video_prompt"], "", fields.boolean(b, "enhance"))
        if source:
            params["image_url"] = f"/api/outputs/{params['source_path'].name}"
        return submit(app, "video", params, kinds.video(app, params), [params["video_prompt"]], 12.0)

    def source_video(b, key="source_video_id"):
        return app.resolve(fields.text(b, key, required=True, max_len=300), "video", "source video")

    def queue_enhance(req):
        strength = fields.number(req.body, "strength", 5, 0, 10)
        params = {"source_path": source_video(req.body), "strength": strength, "submode": "enhance"}
        vf = f"unsharp=5:5:{0.3 + strength * 0.12:.2f}:5:5:0.0,eq=contrast=1.05:saturation=1.08"
        run = kinds.video_transform(app, {**params, "mode": "quimbel"}, [
            "video_loading", ("video_stage2", 4), ("video_encoding", 1)], vf)
        return submit(app, "quimbel", params, run, load_gb=9.0)

    def queue_upscale(req):
        b = req.body
        height = fields.number(b, "target_height", 0, 0, 4320, integer=True)
        preset = fields.text(b, "preset", "precise", 20)
        if preset not in ("precise", "strong"):
            raise HttpError(400, "preset must be precise or strong")
        params = {"source_path": source_video(b), "submode": "upscale"}
        sharp = 0.9 if preset == "strong" else 0.5
        vf = (f"scale=-2:{height}:flags=lanczos," if height else "") + f"unsharp=3:3:{sharp}"
        run = kinds.video_transform(app, {**params, "mode": "quimbel_upscale"}, [
            "video_loading", ("video_upscale", 4), ("video_encoding", 1)], vf)
        return submit(app, "quimbel_upscale", params, run, load_gb=4.0)

    def queue_interp(req):
        b = req.body
        target = fields.number(b, "target_fps", 0, 0, 240)
        slow = fields.number(b, "slow_motion", 0, 0, 16)
        if not target and not slow:
            raise HttpError(400, "Give target_fps or slow_motion")
        source = source_video(b)
        params = {"source_path": source, "submode": "interpolate"}
        speed = slow if slow and slow > 1 else 1.0
        # Slow motion alone keeps the source's frame rate, filling the stretched time with blends.
        fps = target or media_info(source)["fps"] or 24
        run = kinds.video_transform(app, {**params, "mode": "quimbel_interp"}, [
            "video_loading", ("velunt_progress", 4), ("video_encoding", 1)], "null", speed=speed, fps=fps)
        return submit(app, "quimbel_interp", params, run, load_gb=1.5)

    def queue_velunt(req):
        b = req.body
        preset_key = fields.text(b, "preset", required=True, max_len=100)
        preset = next((p for p in VELUNT_PRESETS if p["key"] == preset_key), None)
        if preset is None:
            raise HttpError(400, "Unknown preset")
        start, end = _trim(b)
        parameters = b.get("parameters") or {}
        if not isinstance(parameters, dict):
            raise HttpError(400, "parameters must be an object")
        if preset_key == "recolour":
            m = HEX_COLOUR.match(str(parameters.get("color", "#d4915a")))
            if not m:
                raise HttpError(400, "color must be a colour like #d4915a")
            digits = m.group(1) if len(m.group(1)) == 6 else "000000"
            r, g, bl = (int(digits[i:i + 2], 16) / 255 for i in (0, 2, 4))
            vf = f"colorbalance=rm={r - 0.5:.2f}:gm={g - 0.5:.2f}:bm={bl - 0.5:.2f}"
        else:
            vf = VELUNT_FILTERS[preset_key]
        prompt = fields.text(b, "prompt", "")
        seed = fields.seed(b)
        params = {"source_path": app.resolve(fields.text(b, "video_path", required=True, max_len=300), "video", "video"),
                  "prompt": prompt, "style": preset_key, "seed": new_seed() if seed is None else seed,
                  "trim_start": start, "trim_end": end, "submode": preset_key}
        out_fps = fields.number(b, "output_fps", 0, 0, 120)
        run = kinds.video_transform(app, {**params, "mode": "velunt"}, [
            "velunt_loading", ("velunt_extracting", 1), ("velunt_progress", 5), ("velunt_assembling", 1)],
            vf, fps=out_fps or None)
        return submit(app, "velunt", params, run, [prompt], 14.0)

    def queue_lofte(req):
        b = req.body
        prompt = fields.text(b, "prompt", required=True)
        start, end = _trim(b)
        ref = fields.text(b, "ref_image_path", "", 300)
        seed = fields.seed(b)
        seed = new_seed() if seed is None else seed
        params = {"source_path": app.resolve(fields.text(b, "video_path", required=True, max_len=300), "video", "video"),
                  "prompt": prompt, "seed": seed, "trim_start": start, "trim_end": end, "submode": "contextual"}
        overlay = app.resolve(ref, "image", "reference image") if ref else None
        hue = seed % 360
        run = kinds.video_transform(app, {**params, "mode": "lofte_edit"}, [
            "lofte_edit_loading", ("lofte_edit_extracting", 1), ("lofte_edit_progress", 5),
            ("lofte_edit_assembling", 1), ("lofte_edit_upscaling", 1)],
            f"hue=h={hue}:s=1.2", overlay_image=overlay)
        return submit(app, "lofte_edit", params, run, [prompt], 16.0)

    router.get("/api/queue", list_queue)
    router.delete("/api/queue/{id}", cancel)
    router.post("/api/queue/image", queue_image)
    router.post("/api/queue/video", queue_video)
    router.post("/api/queue/video-enhance", queue_enhance)
    router.post("/api/queue/video-upscale", queue_upscale)
    router.post("/api/queue/video-interp", queue_interp)
    router.post("/api/velunt/queue", queue_velunt)
    router.post("/api/lofte-edit/queue", queue_lofte)
    router.get("/api/velunt/presets", lambda req: {
        "presets": VELUNT_PRESETS, "categories": ["Stylise", "Relight", "Colour"]})
