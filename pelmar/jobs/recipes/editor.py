"""Timeline editor generations: a clip for a gap and a new take of an asset, made by the
Imagine, Animate and Sound job kinds (so they are ordinary outputs), and a take's thumbnail."""
from pathlib import Path
from typing import Callable, Tuple

from .. import kinds, sounds
from ..params import new_seed
from ...media.thumbnail import thumbnail

FPS = 30  # the editor's timeline rate
URL_KEYS = {"video": "video_url", "image": "image_url", "audio": "audio_url"}
QUEUE_MODES = {"video": "video", "image": "image", "audio": "harnoval"}
LOAD_GB = {"video": 12.0, "image": 6.0, "audio": 4.0}


def generation(app, kind: str, prompt: str, seconds: float, ratio: str) -> Tuple[str, dict, Callable]:
    """(queue mode, parameters, run) of a job that makes a `kind` ("video", "image" or
    "audio") from `prompt`: a video or sound `seconds` long, a picture or video of `ratio`."""
    params = {
        "prompt": prompt,
        "video_prompt": prompt,
        "enhanced_prompt": "",
        "aspect_ratio": ratio,
        "seed": new_seed(),
        "duration": seconds,
        "fps": FPS,
        "video_mode": "fast",
        "model": "z-image",
        "style": "default",
        "source_path": None,
        "audio_path": None,
        "last_frame_path": None,
        "camera_movement": None,
    }
    if kind == "video":
        run = kinds.video(app, params)
    elif kind == "image":
        run = kinds.image(app, params)
    else:
        params.update(mode="harnoval", submode="take")
        run = kinds.audio(app, params, sounds.ambience(params["seed"]), seconds)
    return QUEUE_MODES[kind], params, run


def with_thumbnail(app, run: Callable, kind: str, made: dict) -> Callable:
    """The job, followed by a thumbnail of its file (kept beside the uploads, so it is served
    with the other files but listed nowhere); its address goes into made["thumbnail"]."""

    def job_run(job):
        result = yield from run(job)
        source = app.outputs.path_of(result[URL_KEYS[kind]].rsplit("/", 1)[1])
        with app.temp_dir() as tmp:
            out = Path(tmp) / ("thumbnail.png" if kind == "audio" else "thumbnail.jpg")
            thumbnail(source, kind, out)
            made["thumbnail"] = app.uploads.save(out.read_bytes(), "image")["url"]
        return result

    return job_run
