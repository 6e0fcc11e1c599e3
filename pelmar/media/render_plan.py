"""The page's render manifest checked into a plan of our own, in whole frames.

Nothing the page sends reaches the filter graph or the command line as text: numbers are
checked, names are looked up in fixed tables, media paths are exchanged for our own files by
`find_media` and table names for our own tables by `find_lut` (None refuses either), and text
to draw is kept to be written into a file of ours."""
import math
import re
from dataclasses import dataclass, field, replace
from pathlib import Path
from typing import Callable, Dict, List, Optional, Tuple, Union

from ..errors import HttpError
from . import ffmpeg
from .kinds import media_type

# The editor's transition types and the xfade transition each stands for.
XFADE_TRANSITIONS = {
    "cross-dissolve": "fade",
    "dip-to-black": "fadeblack",
    "dip-to-white": "fadewhite",
    "fade": "fade",
    "wipe-left": "wipeleft",
    "wipe-right": "wiperight",
    "wipe-up": "wipeup",
    "wipe-down": "wipedown",
    "wipe-tl": "wipetl",
    "wipe-tr": "wipetr",
    "wipe-bl": "wipebl",
    "wipe-br": "wipebr",
    "slide-left": "slideleft",
    "slide-right": "slideright",
    "slide-up": "slideup",
    "slide-down": "slidedown",
    "reveal-left": "revealleft",
    "reveal-right": "revealright",
    "reveal-up": "revealup",
    "reveal-down": "revealdown",
    "circle-open": "circleopen",
    "circle-close": "circleclose",
    "rect-crop": "rectcrop",
    "diamond": "diamond",
    "radial": "radial",
    "pixelize": "pixelize",
    "squeeze-h": "squeezeh",
    "squeeze-v": "squeezev",
    "zoom-in": "zoomin",
    "hblur": "hblur",
    "hlwind": "hlwind",
    "hrwind": "hrwind",
}
LUMA_MATTE = "luma-matte"

X264_PRESETS = ("ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow")
PRORES_PROFILES = ("proxy", "lt", "standard", "hq", "4444", "4444xq")


@dataclass(frozen=True)
class Codec:
    containers: Tuple[str, ...]
    presets: Tuple[str, ...]
    max_crf: int
    audio: Tuple[str, ...]


CODECS = {
    "libx264": Codec((".mp4", ".mov", ""), X264_PRESETS, 51, ("-c:a", "aac", "-b:a", "192k")),
    "libvpx-vp9": Codec((".webm",), X264_PRESETS, 63, ("-c:a", "libopus", "-b:a", "160k")),
    "prores_ks": Codec((".mov",), PRORES_PROFILES, 0, ("-c:a", "pcm_s16le")),
}
AUDIO_MODES = ("include", "exclude", "only")
FONTS = ("sans", "serif", "mono")

# What the export panel offers, and no more: its largest picture, its fastest frame rate.
MAX_PIXELS = 3840 * 2160
MAX_SIDE = 3840
MAX_FPS = 60
MAX_FILM_SECONDS = 2 * 3600
MAX_CLIPS = 500
MAX_SUBTITLES = 2000
MAX_TEXT = 2000
MAX_SOURCE_SECONDS = 6 * 3600
MAX_REVERSED_SECONDS = 20  # a reversed clip is held in memory whole
COLOUR_FIELDS = ("brightness", "contrast", "saturation", "temperature", "tint", "exposure", "highlights", "shadows")
HEX_COLOUR = re.compile(r"^#([0-9a-fA-F]{6})$")


@dataclass
class Look:
    """How a picture clip is shown: its table, colour correction and flips."""

    lut: Optional[Union[Path, str]] = None  # our table file, or the text of a built-in table
    colour: Dict[str, float] = field(default_factory=dict)
    flip_h: bool = False
    flip_v: bool = False


@dataclass
class Picture:
    path: Path
    still: bool
    in_point: float
    speed: float
    reversed: bool
    look: Look
    first: int  # the frame of the film it starts on
    frames: int
    lead: int = 0  # frames of its first picture held before it, for a transition into it
    tail: int = 0  # frames played past its end, for a transition out of it
    opacity: float = 1.0
    fade_in: int = 0  # frames from black (or, over a lower track, from clear)
    fade_out: int = 0


@dataclass
class Junction:
    """A transition between the V1 clips `clip` and `clip + 1`, centred on their cut."""

    clip: int
    xfade: str
    frames: int
    matte: Optional[Path] = None  # a luma matte: the picture whose light parts change first


@dataclass
class Text:
    """A title, or the subtitles showing together, laid out as the viewer lays its text out."""

    text: str
    first: int
    last: int  # the frame after it
    font: str
    bold: bool
    size: float  # pixels of the film
    colour: str  # "0xRRGGBB"
    opacity: float  # 0 to 1, of all it draws
    x: float  # fraction of the width: where the box's `x_anchor` point lies
    y: float  # centre, fraction of the height
    italic: bool = False
    align: str = "center"  # each line in the box: left, center or right
    line_height: float = 1.2  # multiple of the size
    letter_spacing: float = 0.0  # pixels of the film, after every letter
    room: float = 0.0  # the widest the box grows to fit its text (a longer word still widens it)
    max_width: float = math.inf  # the widest the box is at all
    x_anchor: float = 0.5  # 0 puts the box's left edge at x, 0.5 its centre, 1 its right edge
    # Colours "0xRRGGBB@A", "" where not drawn; lengths in pixels of the film. The outline lies
    # outside the letters, the shadow under them (blurred by `shadow_blur`, a Gaussian's sigma).
    outline: str = ""
    outline_width: float = 0.0
    shadow: str = ""
    shadow_offset: float = 0.0
    shadow_blur: float = 0.0
    box: str = ""
    box_padding: float = 0.0
    box_radius: float = 0.0


@dataclass
class Overlay:
    path: Path
    first: int
    last: int
    x: str
    y: str


@dataclass
class Sound:
    path: Path
    at: float  # seconds into the film
    in_point: float
    seconds: float  # of the source
    speed: float
    volume: float
    fade_in: float = 0.0  # seconds of the film
    fade_out: float = 0.0


@dataclass
class Bed:
    sounds: List[Sound]
    fade_in: float
    fade_out: float


@dataclass
class Output:
    codec: str
    crf: int
    preset: str
    width: int
    height: int
    fps: int
    audio: str = "include"
    frames_folder: bool = False  # numbered PNGs instead of a film


@dataclass
class RenderPlan:
    v1: List[Picture]
    junctions: List[Junction]
    v2: List[Picture]
    overlays: List[Overlay]
    texts: List[Text]  # titles, later ones over earlier ones
    beds: List[Bed]
    ducking: Dict[str, float]
    output: Output
    total_frames: int = 0
    subtitles: List[Text] = field(default_factory=list)  # over the titles; never two at once

    @property
    def seconds(self) -> float:
        return self.total_frames / self.output.fps

    @property
    def clip_count(self) -> int:
        return len(self.v1) + len(self.v2)


def frame_of(seconds: float, fps: int) -> int:
    """The frame a time falls on, halves rounded up as the page rounds them, so the film and
    the page's interchange files put every edge on the same frame."""
    return int(math.floor(seconds * fps + 0.5 + 1e-6))


def refuse(detail: str):
    raise HttpError(400, detail)


def _number(value, what: str, lo: float, hi: float) -> float:
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        refuse(f"{what} must be a number")
    if not lo <= value <= hi:
        refuse(f"{what} must be between {lo:g} and {hi:g}")
    return float(value)


def _flag(value, what: str) -> bool:
    if value is None:
        return False
    if not isinstance(value, bool):
        refuse(f"{what} must be true or false")
    return value


def _record(value, what: str) -> dict:
    if not isinstance(value, dict):
        refuse(f"{what} must be an object")
    return value


def _list(value, what: str, most: int) -> list:
    if value is None:
        return []
    if not isinstance(value, list):
        refuse(f"{what} must be a list")
    if len(value) > most:
        refuse(f"{what} holds more than {most} entries")
    return value


def _media(find_media, value, what: str, kinds: Tuple[str, ...]) -> Path:
    path = find_media(value) if isinstance(value, str) and value else None
    if path is None:
        refuse(f"{what} is not a file the editor lists")
    if media_type(path.name) not in kinds:
        refuse(f"{what} is not {' or '.join(kinds)}")
    return path


def _colour(value, what: str, default: str) -> str:
    if value in (None, "", "transparent"):
        value = default
    match = HEX_COLOUR.match(value) if isinstance(value, str) else None
    if match is None:
        refuse(f"{what} must be a colour written #RRGGBB")
    return "0x" + match.group(1).upper()


def _plain_text(value, what: str) -> str:
    if not isinstance(value, str):
        refuse(f"{what} must be text")
    if len(value) > MAX_TEXT:
        refuse(f"{what} is longer than {MAX_TEXT} characters")
    # Line breaks stay; other control characters would draw as boxes.
    return "".join(ch for ch in value.replace("\r\n", "\n") if ch == "\n" or ch >= " ")


def _position(value, centred: str, what: str) -> str:
    """An overlay position: the centring expression the page sends, or a pixel number."""
    if value == centred:
        return centred
    return f"{_number(value, what, -100000, 100000):.3f}"


def _output(raw, container: str) -> Output:
    raw = _record(raw if raw is not None else {}, "output")
    codec_name = raw.get("codec", "libx264")
    codec = CODECS.get(codec_name) if isinstance(codec_name, str) else None
    if codec is None:
        refuse("Unknown codec")
    audio = raw.get("audio", "include")
    if audio not in AUDIO_MODES:
        refuse("output.audio must be include, exclude or only")
    if audio == "only":
        if container not in (".wav", ""):
            refuse("A sound-only export is written as .wav")
    elif container == ".wav":
        refuse("A .wav holds sound only: choose Audio Only")
    elif container not in codec.containers:
        refuse(
            f"{codec_name} is written as {' or '.join(c for c in codec.containers if c)}, not {container or 'frames'}"
        )
    preset = raw.get("preset", codec.presets[0] if codec_name == "prores_ks" else "medium")
    if preset not in codec.presets:
        refuse("Unknown preset")
    crf = int(_number(raw.get("crf", 18), "output.crf", 0, 63))
    if crf > codec.max_crf:
        crf = codec.max_crf  # ProRes has no quality scale: 0 is its only value
    width = ffmpeg.even(_number(raw.get("width", 1920), "output.width", 16, MAX_SIDE))
    height = ffmpeg.even(_number(raw.get("height", 1080), "output.height", 16, MAX_SIDE))
    if width * height > MAX_PIXELS:
        refuse(f"output is larger than {MAX_PIXELS} pixels (3840x2160)")
    fps = int(round(_number(raw.get("fps", 30), "output.fps", 1, MAX_FPS)))
    return Output(codec_name, crf, preset, width, height, fps, audio, frames_folder=container == "" and audio != "only")


class _Checker:
    def __init__(self, find_media, find_lut, fps: int):
        self.find_media = find_media
        self.find_lut = find_lut
        self.fps = fps

    def frame(self, seconds: float) -> int:
        return frame_of(seconds, self.fps)

    def fades(self, raw: dict, what: str, seconds: float) -> Tuple[float, float]:
        """A clip's fade-in and fade-out in seconds, neither longer than the clip."""
        fade_in = _number(raw.get("fade_in", 0), f"{what} fade_in", 0, MAX_FILM_SECONDS)
        fade_out = _number(raw.get("fade_out", 0), f"{what} fade_out", 0, MAX_FILM_SECONDS)
        return min(fade_in, seconds), min(fade_out, seconds)

    def look(self, raw: dict, what: str) -> Look:
        look = Look(
            flip_h=_flag(raw.get("flip_h"), f"{what} flip_h"), flip_v=_flag(raw.get("flip_v"), f"{what} flip_v")
        )
        key = raw.get("lut")
        if key not in (None, ""):
            look.lut = self.find_lut(key) if isinstance(key, str) else None
            if look.lut is None:
                refuse(f"{what} asks for a look-up table the server does not have")
        colour = raw.get("color_correction")
        if colour is not None:
            colour = _record(colour, f"{what} color_correction")
            for name in COLOUR_FIELDS:
                value = _number(colour.get(name, 0), f"{what} {name}", -200, 200)
                if value:
                    look.colour[name] = value
        return look

    def picture(self, raw, what: str, after: float) -> Tuple[Picture, float]:
        """A picture clip and the second its timeline place ends."""
        raw = _record(raw, what)
        path = _media(self.find_media, raw.get("source"), f"The source of {what}", ("video", "image"))
        in_point = _number(raw.get("in_point", 0), f"{what} in_point", 0, MAX_SOURCE_SECONDS)
        out_point = _number(raw.get("out_point"), f"{what} out_point", 0, MAX_SOURCE_SECONDS)
        speed = _number(raw.get("speed", 1), f"{what} speed", 0.05, 16)
        if out_point <= in_point:
            refuse(f"{what} ends before it starts")
        start = _number(raw.get("start", after), f"{what} start", 0, MAX_FILM_SECONDS)
        end = start + (out_point - in_point) / speed
        if end > MAX_FILM_SECONDS:
            refuse(f"{what} ends after {MAX_FILM_SECONDS // 3600} hours, the longest film rendered")
        still = media_type(path.name) == "image"
        reversed_ = _flag(raw.get("reversed"), f"{what} reversed") and not still
        if reversed_ and out_point - in_point > MAX_REVERSED_SECONDS:
            refuse(f"{what} is reversed over more than {MAX_REVERSED_SECONDS} s of its source")
        first = self.frame(start)
        frames = max(1, self.frame(end) - first)
        opacity = _number(raw.get("opacity", 100), f"{what} opacity", 0, 100) / 100
        fade_in, fade_out = (self.frame(s) for s in self.fades(raw, what, end - start))
        picture = Picture(path, still, in_point, speed, reversed_, self.look(raw, what), first, frames)
        picture.opacity, picture.fade_in, picture.fade_out = opacity, min(fade_in, frames), min(fade_out, frames)
        return picture, end

    def text(self, raw: dict, what: str, first: int, last: int, defaults: dict) -> Text:
        font = raw.get("font", "sans")
        if font not in FONTS:
            refuse(f"{what} font must be one of {', '.join(FONTS)}")
        return Text(
            _plain_text(raw.get("text", ""), f"{what} text"),
            first,
            last,
            font,
            _flag(raw.get("bold", defaults.get("bold", False)), f"{what} bold"),
            _number(raw.get("font_size", defaults["font_size"]), f"{what} font_size", 1, 1000),
            _colour(raw.get("color"), f"{what} color", "#FFFFFF"),
            _number(raw.get("opacity", 100), f"{what} opacity", 0, 100) / 100,
            _number(raw.get("position_x", 50), f"{what} position_x", -100, 200) / 100,
            _number(raw.get("position_y", defaults["position_y"]), f"{what} position_y", -100, 200) / 100,
        )


def _v1(check: _Checker, v1: dict) -> List[Picture]:
    clips, after = [], 0.0
    for n, raw in enumerate(_list(v1.get("clips"), "v1.clips", MAX_CLIPS)):
        picture, after = check.picture(raw, f"clip {n + 1}", after)
        clips.append(picture)
    clips.sort(key=lambda p: p.first)
    # One track shows one clip at a time: a clip that runs into the next is cut where it starts.
    for a, b in zip(clips, clips[1:]):
        a.frames = max(1, min(a.frames, b.first - a.first))
    return clips


def _junctions(check: _Checker, v1: dict, clips: List[Picture]) -> List[Junction]:
    found: Dict[int, Junction] = {}
    for n, raw in enumerate(_list(v1.get("transitions"), "v1.transitions", MAX_CLIPS)):
        what = f"transition {n + 1}"
        raw = _record(raw, what)
        kind = raw.get("type")
        if kind != LUMA_MATTE and kind not in XFADE_TRANSITIONS:
            refuse(f"{what} has an unknown type")
        duration = _number(raw.get("duration", 0.5), f"{what} duration", 0, 10)
        a = int(_number(raw.get("from_clip"), f"{what} from_clip", 0, len(clips) - 1))
        b = int(_number(raw.get("to_clip"), f"{what} to_clip", 0, len(clips) - 1))
        if b != a + 1:
            refuse(f"{what} must join a clip and the one after it")
        if a in found:
            refuse(f"{what} is the second transition between clips {a + 1} and {b + 1}")
        if clips[a].first + clips[a].frames != clips[b].first:
            refuse(f"{what} joins clips {a + 1} and {b + 1}, which do not meet")
        matte = None
        if kind == LUMA_MATTE and raw.get("luma_matte_path") not in (None, ""):
            matte = _media(check.find_media, raw["luma_matte_path"], f"The matte of {what}", ("image",))
        # Centred on the cut, and no longer than either clip; under a frame it stays a cut.
        frames = min(check.frame(duration), clips[a].frames, clips[b].frames)
        if frames > 0:
            # A luma matte without its picture is drawn as a dissolve.
            found[a] = Junction(a, XFADE_TRANSITIONS.get(kind, "fade"), frames, matte)
    for a, junction in found.items():
        clips[a].tail = junction.frames // 2
        clips[a + 1].lead = junction.frames - junction.frames // 2
    return [found[a] for a in sorted(found)]


ALIGNS = ("left", "center", "right")


def _see_through(style: dict, name: str, what: str) -> str:
    """A style's `name`_color at its `name`_opacity, "" when not drawn (none by default)."""
    opacity = _number(style.get(f"{name}_opacity", 0), f"{what} {name}_opacity", 0, 100) / 100
    colour = _colour(style.get(f"{name}_color"), f"{what} {name}_color", "#000000")
    return f"{colour}@{opacity:.3f}" if opacity > 0 else ""


def _align(value, what: str) -> str:
    if value in (None, ""):
        return "center"
    if value not in ALIGNS:
        refuse(f"{what} align must be one of {', '.join(ALIGNS)}")
    return value


def _title_look(text: Text, raw: dict, what: str, frame: Tuple[int, int]) -> None:
    """The title's style as the viewer draws it, in pixels of the film: lengths are of the
    1080-line picture the viewer previews, its maximum width and room a share of the width."""
    width, scale = frame[0], frame[1] / 1080
    text.size *= scale
    text.italic = _flag(raw.get("italic"), f"{what} italic")
    text.align = _align(raw.get("align"), what)
    text.line_height = _number(raw.get("line_height", 1.2), f"{what} line_height", 0, 20)
    text.letter_spacing = _number(raw.get("letter_spacing", 0), f"{what} letter_spacing", -100, 1000) * scale
    # The box stands at its position and grows rightwards into what is left of the frame.
    text.room = max(0.0, width * (1 - text.x))
    text.max_width = _number(raw.get("max_width", 80), f"{what} max_width", 0, 1000) / 100 * width
    text.box_padding = _number(raw.get("padding", 0), f"{what} padding", 0, 1000) * scale
    text.box_radius = _number(raw.get("border_radius", 0), f"{what} border_radius", 0, 1000) * scale
    text.box = _see_through(raw, "background", what)
    text.outline_width = _number(raw.get("stroke_width", 0), f"{what} stroke_width", 0, 200) * scale
    stroke, shadow = _see_through(raw, "stroke", what), _see_through(raw, "shadow", what)
    text.outline = stroke if text.outline_width > 0 else ""
    blur = _number(raw.get("shadow_blur", 0), f"{what} shadow_blur", 0, 500)
    text.shadow = shadow if blur > 0 else ""  # drawn only when blurred
    text.shadow_offset = 2 * scale  # right and down, as the viewer's
    text.shadow_blur = blur / 2 * scale  # a blur radius is twice the Gaussian's sigma


def _v2(check: _Checker, v2: dict, frame: Tuple[int, int]):
    clips = []
    for n, raw in enumerate(_list(v2.get("clips"), "v2.clips", MAX_CLIPS)):
        layer = 0
        if isinstance(raw, dict) and raw.get("layer") is not None:
            layer = int(_number(raw["layer"], f"upper clip {n + 1} layer", 0, 16))
        clips.append((layer, check.picture(raw, f"upper clip {n + 1}", 0.0)[0]))
    clips.sort(key=lambda pair: pair[0])  # higher layers are laid on later, over the lower

    overlays, texts = [], []
    for n, raw in enumerate(_list(v2.get("overlays"), "v2.overlays", MAX_CLIPS)):
        what = f"title {n + 1}"
        raw = _record(raw, what)
        start = _number(raw.get("start", 0), f"{what} start", 0, MAX_FILM_SECONDS)
        end = _number(raw.get("end", start), f"{what} end", start, MAX_FILM_SECONDS)
        first, last = check.frame(start), check.frame(end)
        if raw.get("rendered_png") not in (None, ""):
            path = _media(check.find_media, raw["rendered_png"], f"The picture of {what}", ("image",))
            x = _position(raw.get("x", "(W-w)/2"), "(W-w)/2", f"{what} x")
            overlays.append(Overlay(path, first, last, x, _position(raw.get("y", "(H-h)/2"), "(H-h)/2", f"{what} y")))
        elif raw.get("text") not in (None, ""):
            text = check.text(raw, what, first, last, {"font_size": 64, "position_y": 50})
            _title_look(text, raw, what, frame)
            texts.append(text)
    return [picture for _, picture in clips], overlays, texts


def _together(cues: List[Text]) -> List[Text]:
    """The cues showing at each moment as one text, a line under another in the order they
    start, one stretch of frames for each set of cues that show together."""
    order = sorted(range(len(cues)), key=lambda n: (cues[n].first, n))
    edges = sorted({c.first for c in cues} | {c.last for c in cues})
    out: List[Text] = []
    showing: List[int] = []
    k = 0
    for a, b in zip(edges, edges[1:]):
        showing = [n for n in showing if cues[n].last > a]
        while k < len(order) and cues[order[k]].first <= a:
            if cues[order[k]].last > a:
                showing.append(order[k])
            k += 1
        if not showing:
            continue
        words = "\n".join(cues[n].text for n in showing)
        if out and out[-1].last == a and out[-1].text == words:
            out[-1].last = b
        else:
            out.append(replace(cues[showing[0]], text=words, first=a, last=b))
    return out


def _subtitles(check: _Checker, manifest: dict, frame: Tuple[int, int]) -> List[Text]:
    style = _record(manifest.get("subtitle_style") or {}, "subtitle_style")
    defaults = {"font_size": 24, "position_y": 90}
    scale = frame[1] / 1080  # sized for the 1080-line picture the viewer previews
    outline_width = _number(style.get("outline_width", 0), "subtitle_style outline_width", 0, 50) * scale
    base = {
        "font": style.get("font", "sans"),
        "font_size": _number(style.get("font_size", 24), "subtitle_style font_size", 1, 400),
        "color": style.get("color"),
        "position_y": 100 * _number(style.get("v_position", 0.9), "subtitle_style v_position", 0, 1),
    }
    align = _align(style.get("align"), "subtitle_style")
    cues = []
    for n, raw in enumerate(_list(manifest.get("subtitles"), "subtitles", MAX_SUBTITLES)):
        what = f"subtitle {n + 1}"
        raw = _record(raw, what)
        start = _number(raw.get("start", 0), f"{what} start", 0, MAX_FILM_SECONDS)
        end = _number(raw.get("end", start), f"{what} end", start, MAX_FILM_SECONDS)
        if raw.get("text") in (None, "") or check.frame(end) <= check.frame(start):
            continue
        text = check.text({**base, "text": raw["text"]}, what, check.frame(start), check.frame(end), defaults)
        text.size *= scale
        # The viewer's band: 5 % in from either side, its lines in a box that fits them.
        text.x, text.x_anchor = {"left": (0.05, 0.0), "right": (0.95, 1.0)}.get(align, (0.5, 0.5))
        text.align, text.room, text.line_height = align, 0.9 * frame[0], 1.5
        text.outline = _see_through(style, "outline", "subtitle_style") if outline_width > 0 else ""
        text.outline_width = outline_width
        text.shadow = _see_through(style, "shadow", "subtitle_style")
        text.shadow_offset = 2 * scale  # right and down, as the viewer's, unblurred
        text.box = _see_through(style, "background", "subtitle_style")
        # As the viewer pads its box: a quarter of the size, in whole pixels of its picture.
        text.box_padding = round(text.size / scale / 4) * scale if text.box else 0.0
        cues.append(text)
    return _together(cues)


def _beds(check: _Checker, audio: dict) -> List[Bed]:
    if set(audio) - {"a1", "a2", "a3"}:
        refuse("audio takes the beds a1, a2 and a3 only")
    beds = []
    for key in sorted(audio):
        raw = _record(audio[key], f"audio bed {key}")
        listed = raw.get("clips")
        sounds = []
        if listed is None:  # a bed without its clips: its one source from the film's start
            path = _media(check.find_media, raw.get("source"), f"The source of audio bed {key}", ("audio", "video"))
            volume = _number(raw.get("volume", 1), f"{key} volume", 0, 4)
            sounds.append(Sound(path, 0.0, 0.0, MAX_FILM_SECONDS, 1.0, volume))
        for n, item in enumerate(_list(listed, f"{key} clips", MAX_CLIPS)):
            what = f"{key} clip {n + 1}"
            item = _record(item, what)
            path = _media(check.find_media, item.get("source"), f"The source of {what}", ("audio", "video"))
            in_point = _number(item.get("in_point", 0), f"{what} in_point", 0, MAX_SOURCE_SECONDS)
            out_point = _number(item.get("out_point"), f"{what} out_point", 0, MAX_SOURCE_SECONDS)
            if out_point <= in_point:
                refuse(f"{what} ends before it starts")
            speed = _number(item.get("speed", 1), f"{what} speed", 0.05, 16)
            start = _number(item.get("start", 0), f"{what} start", 0, MAX_FILM_SECONDS)
            volume = (
                0.0
                if _flag(item.get("muted"), f"{what} muted")
                else _number(item.get("volume", 1), f"{what} volume", 0, 4)
            )
            if volume > 0:
                fades = check.fades(item, what, (out_point - in_point) / speed)
                sounds.append(Sound(path, start, in_point, out_point - in_point, speed, volume, *fades))
        beds.append(
            Bed(
                sounds,
                _number(raw.get("fade_in", 0), f"{key} fade_in", 0, 600),
                _number(raw.get("fade_out", 0), f"{key} fade_out", 0, 600),
            )
        )
    return beds


def plan_render(
    manifest,
    container: str,
    find_media: Callable[[str], Optional[Path]],
    find_lut: Callable[[str], Optional[Union[Path, str]]] = lambda key: None,
) -> RenderPlan:
    """Checks a render manifest; every refusal is a 400 with a detail naming the field.
    `container` is the output's extension, "" for a folder of frames."""
    manifest = _record(manifest, "manifest")
    output = _output(manifest.get("output"), container)
    check = _Checker(find_media, find_lut, output.fps)
    v1 = _record(manifest.get("v1"), "v1")
    clips = _v1(check, v1)
    junctions = _junctions(check, v1, clips)
    frame = (output.width, output.height)
    upper, overlays, texts = _v2(check, _record(manifest.get("v2") or {}, "v2"), frame)
    beds = _beds(check, _record(manifest.get("audio") or {}, "audio"))
    if not clips and not upper and not (output.audio == "only" and any(b.sounds for b in beds)):
        refuse("Nothing to render: the timeline has no picture clips")

    raw_ducking = _record(manifest.get("ducking_settings") or {}, "ducking_settings")
    ducking = {
        "target_db": _number(raw_ducking.get("target_db", -18), "target_db", -60, 0),
        "attack_ms": _number(raw_ducking.get("attack_ms", 200), "attack_ms", 0.01, 2000),
        "release_ms": _number(raw_ducking.get("release_ms", 500), "release_ms", 0.01, 9000),
    }
    # The film is as long as the timeline: to the end of its last clip of any kind.
    ends = [p.first + p.frames for p in clips + upper]
    ends += [o.last for o in overlays] + [t.last for t in texts]
    ends += [check.frame(s.at + s.seconds / s.speed) for b in beds for s in b.sounds if s.seconds < MAX_FILM_SECONDS]
    plan = RenderPlan(clips, junctions, upper, overlays, texts, beds, ducking, output)
    plan.subtitles = _subtitles(check, manifest, frame)  # those past the end are not drawn
    plan.total_frames = max([1, *ends])
    if plan.seconds > MAX_FILM_SECONDS:
        refuse(f"The film would be longer than {MAX_FILM_SECONDS // 3600} hours, the longest rendered")
    return plan
