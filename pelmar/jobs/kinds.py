"""Job kinds as small generator functions: each yields its status and progress steps and
returns the result fields of the finished item. Parameters arrive checked by the routes."""
import os
from pathlib import Path
from typing import Optional

from ..catalog.catalogues import RATIO_BY_KEY
from ..media import ffmpeg
from ..media.picture import Preview, picture_png
from . import sounds

IMAGE_STEPS = 8
VIDEO_PHASES = [
    ("video_stage1", 4),
    ("video_upscale", 1),
    ("video_stage2", 2),
    ("video_stage3", 1),
    ("video_decode", 1),
]
VIDEO_STATUSES = ("video_loading", "video_generating")
AUDIO_STATUSES = ("audio_loading", "audio_generating")


def _video_size(aspect_ratio: str, long_side: int = 640):
    ratio = RATIO_BY_KEY.get(aspect_ratio) or RATIO_BY_KEY["16:9"]
    scale = long_side / max(ratio["width"], ratio["height"])
    return ffmpeg.even(ratio["width"] * scale), ffmpeg.even(ratio["height"] * scale)


def image(app, p: dict):
    def run(job):
        ratio = RATIO_BY_KEY[p["aspect_ratio"]]
        w, h = ratio["width"], ratio["height"]
        prompt = p["enhanced_prompt"] or p["prompt"]
        yield {"status": "image_loading", "progress": {"phase": "image", "step": 0, "total_steps": IMAGE_STEPS}}
        preview = Preview(prompt, p["seed"], w, h)
        for step in range(1, IMAGE_STEPS + 1):
            yield {
                "status": "image_generating",
                "progress": {
                    "phase": "image",
                    "step": step,
                    "total_steps": IMAGE_STEPS,
                    "preview_b64": preview.at(step / IMAGE_STEPS),
                },
            }
        with app.temp_dir() as tmp:
            out = Path(tmp) / "image.png"
            out.write_bytes(picture_png(prompt, p["seed"], w, h))
            record = app.keep_output(
                out,
                "img",
                ".png",
                {**p, "mode": p.get("mode", "image"), "submode": "t2i"},
                [f"model: {p['model']}", f"seed: {p['seed']}", f"size: {w}x{h}", f"prompt: {prompt}"],
            )
        return {"image_url": record["url"]}

    return run


def _video_phases(p, prompt, w, h):
    preview = Preview(prompt, p["seed"], w, h)
    for n, (phase, steps) in enumerate(VIDEO_PHASES):
        for step in range(1, steps + 1):
            yield {
                "status": "video_generating",
                "progress": {
                    "phase": phase,
                    "step": step,
                    "total_steps": steps,
                    "preview_b64": preview.at((n + step / steps) / len(VIDEO_PHASES)),
                },
            }


def video(app, p: dict):
    def run(job):
        w, h = _video_size(p["aspect_ratio"])
        prompt = p["enhanced_prompt"] or p["video_prompt"] or "moving picture"
        yield {"status": "video_loading", "progress": {"phase": "video_loading", "step": 0, "total_steps": 1}}
        yield from _video_phases(p, prompt, w, h)
        yield {"status": "video_generating", "progress": {"phase": "video_encoding", "step": 0, "total_steps": 1}}
        with app.temp_dir() as tmp:
            source: Optional[Path] = p.get("source_path")
            if source is None:
                source = Path(tmp) / "still.png"
                source.write_bytes(picture_png(prompt, p["seed"], w, h))
            out = Path(tmp) / "video.mp4"
            audio = p.get("audio_path")
            ffmpeg.still_to_video(
                source,
                out,
                w,
                h,
                p["duration"],
                p["fps"],
                audio_expr=None if audio else sounds.ambience(p["seed"]),
                audio_file=audio,
                last_picture=p.get("last_frame_path"),
                camera_movement=p.get("camera_movement"),
            )
            record = app.keep_output(
                out,
                "vid",
                ".mp4",
                {
                    **p,
                    "mode": "video",
                    "prompt": p["video_prompt"],
                    "submode": "i2v" if p.get("source_path") else "t2v",
                },
                [
                    f"seed: {p['seed']}",
                    f"size: {w}x{h}",
                    f"duration: {p['duration']}s",
                    f"fps: {p['fps']}",
                    f"mode: {p['video_mode']}",
                ],
            )
        return {"video_url": record["url"]}

    return run


def video_transform(
    app,
    p: dict,
    phases,
    vf: str,
    prefix: str = "vid",
    audio_expr: Optional[str] = None,
    speed: float = 1.0,
    fps: Optional[float] = None,
    statuses=VIDEO_STATUSES,
    overlay_image: Optional[Path] = None,
    out_height: int = 0,
):
    """Restyle, contextual edit, enhance, upscale, interpolation, face swap and video to
    audio: a real re-encode of the source through a filter chain, announced in the job's
    own phases and statuses (a sound job reports the audio ones)."""
    loading_status, working_status = statuses

    def run(job):
        loading_phase, *work_phases = phases
        yield {"status": loading_status, "progress": {"phase": loading_phase, "step": 0, "total_steps": 1}}
        info = ffmpeg.media_info(p["source_path"])
        frames = max(1, int(info["duration"] * (info["fps"] or 24)))
        for phase, steps in work_phases:
            for step in range(1, steps + 1):
                progress = {"phase": phase, "step": step, "total_steps": steps}
                if phase.endswith("_progress"):
                    progress.update(frame=int(frames * step / steps), total=frames)
                yield {"status": working_status, "progress": progress}
        with app.temp_dir() as tmp:
            out = Path(tmp) / "out.mp4"
            ffmpeg.transform_video(
                p["source_path"],
                out,
                vf,
                start=p.get("trim_start"),
                end=p.get("trim_end"),
                fps=fps,
                audio_expr=audio_expr,
                speed=speed,
                overlay_image=overlay_image,
                out_height=out_height,
            )
            record = app.keep_output(
                out, prefix, ".mp4", p, [f"source: {os.path.basename(p['source_path'])}", f"filter: {vf}"]
            )
        result = {"video_url": record["url"]}
        if p.get("audio_result"):
            result["audio_url"] = record["url"]
        return result

    return run


def audio(app, p: dict, expr: str, duration: float, phases=(("audio_loading", 1), ("audio_generating", 6))):
    def run(job):
        loading_status, working_status = AUDIO_STATUSES
        yield {"status": loading_status, "progress": {"phase": "audio_loading", "step": 0, "total_steps": 1}}
        for phase, steps in phases[1:]:
            for step in range(1, steps + 1):
                yield {"status": working_status, "progress": {"phase": phase, "step": step, "total_steps": steps}}
        with app.temp_dir() as tmp:
            out = Path(tmp) / "sound.wav"
            ffmpeg.synth_audio(out, expr, duration)
            record = app.keep_output(
                out, "aud", ".wav", p, [f"duration: {duration:.1f}s", f"submode: {p.get('submode')}"]
            )
        return {"audio_url": record["url"]}

    return run
