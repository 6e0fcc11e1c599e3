"""The job queue: listing, cancelling, and every queued job kind of the core client."""
import re

from ..catalog.catalogues import IMAGE_MODEL_KEYS, RATIO_BY_KEY, VELUNT_CATEGORIES, VELUNT_PRESETS, nearest_ratio
from ..errors import HttpError
from ..jobs import kinds
from ..jobs.params import enhance_prompt, seed_or_new
from ..jobs.recipes import enhance, restyle
from ..media.camera import CAMERA_PATHS
from ..media.ffmpeg import MediaError, media_info
from ..media.upright import upright_size
from ..web.router import DELETE, GET, POST, BytesResponse
from . import fields

# A colour parameter as an <input type=color> gives it; the page sends none half typed.
WHOLE_COLOUR = re.compile(r"^#([0-9a-fA-F]{6})$")


def frame_ratio(picture) -> str:
    """Without a chosen ratio a video takes the shape of its first frame, so a portrait
    picture is not cropped into a wide clip; text to video stays 16:9."""
    if picture is None:
        return "16:9"
    try:
        width, height = upright_size(picture.read_bytes())
    except (OSError, ValueError):
        return "16:9"
    return nearest_ratio(width, height) if width > 0 and height > 0 else "16:9"


def list_queue(app, req):
    return BytesResponse(app.queue.items_json(), "application/json")


def cancel(app, req):
    return app.queue.cancel(req.params["id"])


def queue_image(app, req):
    b = req.body
    prompt = fields.text(b, "prompt", required=True)
    style = fields.text(b, "style", "default", 200)
    model = fields.text(b, "model", "z-image", 50)
    if model not in IMAGE_MODEL_KEYS:
        raise HttpError(400, "Unknown image model")
    ratio = fields.text(b, "aspect_ratio", "9:16", 20)
    if ratio not in RATIO_BY_KEY:
        raise HttpError(400, "Unknown aspect ratio")
    params = {
        "prompt": prompt,
        "style": style,
        "aspect_ratio": ratio,
        "model": model,
        "seed": seed_or_new(fields.seed(b)),
        "camera_angle": fields.text(b, "camera_angle", None, 100),
        "character_ids": fields.text_list(b, "character_ids"),
        "language": fields.text(b, "language", "en", 10),
        "enhanced_prompt": enhance_prompt(prompt, style, fields.boolean(b, "enhance")),
    }
    return app.submit_job("image", params, kinds.image(app, params), [prompt])


def queue_video(app, req):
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
    params["seed"] = seed_or_new(params["seed"])
    last = fields.text(b, "last_frame_image_id", "", 300)
    params["last_frame_path"] = app.resolve(last, "image", "last frame") if last else None
    if fields.text(b, "mid_frame_image_id", "", 300):
        app.resolve(b["mid_frame_image_id"], "image", "middle frame")
    audio = fields.text(b, "audio_file_id", "", 300)
    params["audio_path"] = app.resolve(audio, "audio", "audio file") if audio else None
    params["enhanced_prompt"] = enhance_prompt(params["video_prompt"], "", fields.boolean(b, "enhance"))
    if source:
        params["image_url"] = f"/api/outputs/{params['source_path'].name}"
    return app.submit_job("video", params, kinds.video(app, params), [params["video_prompt"]], 12.0)


def _source_video(app, b, key="source_video_id"):
    return app.resolve(fields.text(b, key, required=True, max_len=300), "video", "source video")


def queue_enhance(app, req):
    strength = fields.number(req.body, "strength", 5, 0, 10)
    params = {"source_path": _source_video(app, req.body), "strength": strength, "submode": "enhance"}
    return app.submit_job("quimbel", params, enhance.enhance(app, params, strength), load_gb=9.0)


def queue_upscale(app, req):
    b = req.body
    height = fields.number(b, "target_height", 0, 0, 4320, integer=True)
    preset = fields.text(b, "preset", "precise", 20)
    if preset not in ("precise", "strong"):
        raise HttpError(400, "preset must be precise or strong")
    params = {"source_path": _source_video(app, b), "submode": "upscale"}
    return app.submit_job("quimbel_upscale", params, enhance.upscale(app, params, height, preset), load_gb=4.0)


def queue_interp(app, req):
    b = req.body
    target = fields.number(b, "target_fps", 0, 0, 240)
    slow = fields.number(b, "slow_motion", 0, 0, 16)
    if not target and not slow:
        raise HttpError(400, "Give target_fps or slow_motion")
    source = _source_video(app, b)
    params = {"source_path": source, "submode": "interpolate"}
    speed = slow if slow and slow > 1 else 1.0
    # Slow motion alone keeps the source's frame rate, filling the stretched time with blends.
    try:
        fps = target or media_info(source)["fps"] or 24
    except MediaError:
        raise HttpError(422, "The source video could not be read")
    return app.submit_job("quimbel_interp", params, enhance.interpolate(app, params, speed, fps), load_gb=1.5)


def colour_parameters(preset: dict, sent) -> dict:
    """The preset's colour parameters by name, each as sent or else its default, as six
    hexadecimal digits; other parameters the page sends are not read."""
    if sent is None:
        sent = {}
    if not isinstance(sent, dict):
        raise HttpError(400, "parameters must be an object")
    colours = {}
    for param in preset.get("parameters", ()):
        if param["type"] != "color":
            continue
        value = sent.get(param["name"], param["default"])
        m = WHOLE_COLOUR.match(value) if isinstance(value, str) else None
        if not m:
            raise HttpError(400, f"{param['name']} must be a whole colour like {param['default']}")
        colours[param["name"]] = m.group(1).lower()
    return colours


def queue_velunt(app, req):
    b = req.body
    preset_key = fields.text(b, "preset", required=True, max_len=100)
    preset = next((p for p in VELUNT_PRESETS if p["key"] == preset_key), None)
    if preset is None:
        raise HttpError(400, "Unknown preset")
    start, end = fields.time_range(b)
    vf = restyle.look(preset_key, colour_parameters(preset, b.get("parameters")))
    prompt = fields.text(b, "prompt", "")
    seed = seed_or_new(fields.seed(b))
    params = {
        "source_path": app.resolve(fields.text(b, "video_path", required=True, max_len=300), "video", "video"),
        "prompt": prompt,
        "style": preset_key,
        "seed": seed,
        "trim_start": start,
        "trim_end": end,
        "submode": preset_key,
    }
    out_fps = fields.number(b, "output_fps", 0, 0, 120)
    return app.submit_job("velunt", params, restyle.restyle(app, params, vf, out_fps or None), [prompt], 14.0)


def queue_lofte(app, req):
    b = req.body
    prompt = fields.text(b, "prompt", required=True)
    start, end = fields.time_range(b)
    ref = fields.text(b, "ref_image_path", "", 300)
    seed = seed_or_new(fields.seed(b))
    params = {
        "source_path": app.resolve(fields.text(b, "video_path", required=True, max_len=300), "video", "video"),
        "prompt": prompt,
        "seed": seed,
        "trim_start": start,
        "trim_end": end,
        "submode": "contextual",
    }
    overlay = app.resolve(ref, "image", "reference image") if ref else None
    # The panel's Edit Strength: 1 regenerates fully, lower keeps more of the original.
    strength = fields.number(b, "strength", 1.0, 0.3, 1.0)
    return app.submit_job("lofte_edit", params, restyle.contextual_edit(app, params, overlay, strength), [prompt], 16.0)


def velunt_presets(app, req):
    return {"presets": VELUNT_PRESETS, "categories": VELUNT_CATEGORIES}


ROUTES = (
    GET("/api/queue", list_queue, light=True),  # the list's JSON as made at its last change
    DELETE("/api/queue/{id}", cancel),
    POST("/api/queue/image", queue_image),
    POST("/api/queue/video", queue_video),
    POST("/api/queue/video-enhance", queue_enhance),
    POST("/api/queue/video-upscale", queue_upscale),
    POST("/api/queue/video-interp", queue_interp),
    POST("/api/velunt/queue", queue_velunt),
    POST("/api/lofte-edit/queue", queue_lofte),
    GET("/api/velunt/presets", velunt_presets),
)
