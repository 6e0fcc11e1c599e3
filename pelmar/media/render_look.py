"""Filters for how a clip looks (table, colour, flips), and the fonts text is drawn in. Every
value here is a checked number of the plan or a file the render wrote into its own folder."""
from pathlib import Path
from typing import List

from .render_plan import Look, Text

FONT_DIR = Path("/usr/share/fonts/truetype/dejavu")
FONT_FILES = {  # (family, bold, italic)
    ("sans", False, False): "DejaVuSans.ttf",
    ("sans", True, False): "DejaVuSans-Bold.ttf",
    ("sans", False, True): "DejaVuSans-Oblique.ttf",
    ("sans", True, True): "DejaVuSans-BoldOblique.ttf",
    ("serif", False, False): "DejaVuSerif.ttf",
    ("serif", True, False): "DejaVuSerif-Bold.ttf",
    ("serif", False, True): "DejaVuSerif-Italic.ttf",
    ("serif", True, True): "DejaVuSerif-BoldItalic.ttf",
    ("mono", False, False): "DejaVuSansMono.ttf",
    ("mono", True, False): "DejaVuSansMono-Bold.ttf",
    ("mono", False, True): "DejaVuSansMono-Oblique.ttf",
    ("mono", True, True): "DejaVuSansMono-BoldOblique.ttf",
}
SEPIA = ((0.393, 0.769, 0.189), (0.349, 0.686, 0.168), (0.272, 0.534, 0.131))


def font_file(text: Text) -> Path:
    return FONT_DIR / FONT_FILES[(text.font, text.bold, text.italic)]


def _gain(factor: float) -> str:
    f = max(0.0, factor)
    return f"colorchannelmixer=rr={f:.4f}:gg={f:.4f}:bb={f:.4f}"


def _sepia(amount: float) -> str:
    a = min(1.0, max(0.0, amount))
    names = ("r", "g", "b")
    terms = []
    for i, row in enumerate(SEPIA):
        for j, value in enumerate(row):
            mixed = (1 - a) * (1.0 if i == j else 0.0) + a * value
            terms.append(f"{names[i]}{names[j]}={mixed:.4f}")
    return "colorchannelmixer=" + ":".join(terms)


def colour_filters(colour: dict) -> List[str]:
    """The colour correction in the order the viewer's preview applies it."""
    c = colour
    out: List[str] = []
    if c.get("brightness"):
        out.append(_gain(1 + c["brightness"] / 100))
    if c.get("contrast"):
        out.append(f"eq=contrast={max(0.0, 1 + c['contrast'] / 100):.4f}")
    if c.get("saturation"):
        out.append(f"eq=saturation={max(0.0, 1 + c['saturation'] / 100):.4f}")
    if c.get("exposure"):
        out.append(_gain(1 + c["exposure"] / 200))
    temperature = c.get("temperature", 0)
    if temperature > 0:
        out += [_sepia(temperature / 200), f"hue=h={-temperature * 0.1:.4f}"]
    elif temperature < 0:
        out.append(f"hue=h={abs(temperature) * 0.4:.4f}")
    if c.get("tint"):
        out.append(f"hue=h={c['tint'] * 1.2:.4f}")
    if c.get("highlights"):
        out.append(_gain(1 + c["highlights"] / 300))
    if c.get("shadows"):
        out.append(f"eq=contrast={max(0.0, 1 + c['shadows'] / 300):.4f}")
    return out


def look_filters(look: Look, lut_file: str) -> List[str]:
    """`lut_file` is the name of the clip's table in the render's folder ("" for none)."""
    out: List[str] = []
    if look.flip_h:
        out.append("hflip")
    if look.flip_v:
        out.append("vflip")
    if lut_file:
        out.append(f"lut3d=file={lut_file}")
    return out + colour_filters(look.colour)
