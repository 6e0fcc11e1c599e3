"""Video restyle by preset and the contextual video edit."""
from typing import Dict, Optional

from .. import kinds

# Preset look of the video restyle, as ffmpeg filters of ours.
PRESET_FILTERS = {
    "anime_look": "edgedetect=mode=colormix:high=0.25:low=0.1,eq=saturation=1.5",
    "oil_paint": "boxblur=2:1,eq=saturation=1.35:contrast=1.1",
    "claymation": "boxblur=3:1,eq=saturation=1.6:contrast=1.05",
    "golden_hour": "colorbalance=rs=0.18:gs=0.06:bs=-0.18,eq=brightness=0.03",
    "night_city": "eq=brightness=-0.12:saturation=1.3,colorbalance=bs=0.22:rs=-0.05",
}


def _rgb(digits: str):
    return tuple(int(digits[i : i + 2], 16) for i in (0, 2, 4))


def recolour_filter(color: str) -> str:
    """Each channel scaled towards the colour's share of it, so every tone takes its cast."""
    r, g, b = (0.5 + 0.5 * c / 255 for c in _rgb(color))
    return f"colorchannelmixer=rr={r:.3f}:gg={g:.3f}:bb={b:.3f}"


def duotone_filter(shadows: str, highlights: str) -> str:
    """Brightness mapped onto the line from the shadow colour to the highlight colour."""
    ramps = [f"{lo}+({hi}-{lo})*val/255" for lo, hi in zip(_rgb(shadows), _rgb(highlights))]
    return "format=gray,format=rgb24,lutrgb=r={}:g={}:b={}".format(*ramps)


# Presets with colour parameters: each gets them by name, as six hexadecimal digits.
COLOUR_LOOKS = {"recolour": recolour_filter, "duotone": duotone_filter}


def look(preset_key: str, colours: Dict[str, str]) -> str:
    if preset_key in COLOUR_LOOKS:
        return COLOUR_LOOKS[preset_key](**colours)
    return PRESET_FILTERS[preset_key]


def restyle(app, params: dict, vf: str, fps: Optional[float]):
    return kinds.video_transform(
        app,
        {**params, "mode": "velunt"},
        [
            "velunt_loading",
            ("velunt_extracting", 1),
            ("velunt_depth", 1),
            ("velunt_progress", 5),
            ("velunt_assembling", 1),
        ],
        vf,
        fps=fps,
    )


def contextual_edit(app, params: dict, overlay, strength: float = 1.0):
    change = f"hue=h={(params['seed'] % 360) * strength:.1f}:s={1 + 0.2 * strength:.2f}"
    return kinds.video_transform(
        app,
        {**params, "mode": "lofte_edit"},
        [
            "lofte_edit_loading",
            ("lofte_edit_extracting", 1),
            ("lofte_edit_progress", 5),
            ("lofte_edit_assembling", 1),
            ("lofte_edit_upscaling", 1),
        ],
        change,
        overlay_image=overlay,
    )
