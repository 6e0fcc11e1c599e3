"""Video enhance, upscale and frame interpolation."""
from .. import kinds


def enhance(app, params: dict, strength: float):
    vf = f"unsharp=5:5:{0.3 + strength * 0.12:.2f}:5:5:0.0,eq=contrast=1.05:saturation=1.08"
    return kinds.video_transform(
        app, {**params, "mode": "quimbel"}, ["video_loading", ("video_stage2", 4), ("video_encoding", 1)], vf
    )


def upscale(app, params: dict, height: int, preset: str):
    sharp = 0.9 if preset == "strong" else 0.5
    # An upscale never shrinks: a source already taller than the target keeps its size.
    vf = (f"scale=-2:'max(ih,{height})':flags=lanczos," if height else "") + f"unsharp=3:3:{sharp}"
    return kinds.video_transform(
        app,
        {**params, "mode": "quimbel_upscale"},
        ["video_loading", ("video_upscale", 4), ("video_encoding", 1)],
        vf,
        out_height=height,
    )


def interpolate(app, params: dict, speed: float, fps: float):
    return kinds.video_transform(
        app,
        {**params, "mode": "quimbel_interp"},
        ["video_loading", ("velunt_progress", 4), ("video_encoding", 1)],
        "null",
        speed=speed,
        fps=fps,
    )
