"""Video restyle by preset and the contextual video edit."""
from typing import Optional

from .. import kinds

# Preset look of the video restyle, as ffmpeg filters of ours.
PRESET_FILTERS = {
    "anime_look": "edgedetect=mode=colormix:high=0.25:low=0.1,eq=saturation=1.5",
    "oil_paint": "boxblur=2:1,eq=saturation=1.35:contrast=1.1",
    "claymation": "boxblur=3:1,eq=saturation=1.6:contrast=1.05",
    "golden_hour": "colorbalance=rs=0.18:gs=0.06:bs=-0.18,eq=brightness=0.03",
    "night_city": "eq=brightness=-0.12:saturation=1.3,colorbalance=bs=0.22:rs=-0.05",
}


def recolour_filter(digits: str) -> str:
    """Six hex digits of the chosen colour."""
    r, g, b = (int(digits[i:i + 2], 16) / 255 for i in (0, 2, 4))
    return f"colorbalance=rm={r - 0.5:.2f}:gm={g - 0.5:.2f}:bm={b - 0.5:.2f}"


def restyle(app, params: dict, vf: str, fps: Optional[float]):
    return kinds.video_transform(app, {**params, "mode": "velunt"}, [
        "velunt_loading", ("velunt_extracting", 1), ("velunt_progress", 5), ("velunt_assembling", 1)],
        vf, fps=fps)


def contextual_edit(app, params: dict, overlay):
    return kinds.video_transform(app, {**params, "mode": "lofte_edit"}, [
        "lofte_edit_loading", ("lofte_edit_extracting", 1), ("lofte_edit_progress", 5),
        ("lofte_edit_assembling", 1), ("lofte_edit_upscaling", 1)],
        f"hue=h={params['seed'] % 360}:s=1.2", overlay_image=overlay)
