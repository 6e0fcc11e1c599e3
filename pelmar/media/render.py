"""The timeline editor's render: the page's render manifest checked into a plan of our own,
then one ffmpeg run that writes the film.

Nothing the page sends reaches the filter graph or the command line as text: numbers are
checked and written by us, transition and codec names are looked up in fixed tables, and media
paths are exchanged for our own files by `find_media` (None refuses the path)."""
import math
import threading
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, Dict, List, Optional, Tuple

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
    "libx264": Codec((".mp4", ".mov"), X264_PRESETS, 51, ("-c:a", "aac", "-b:a", "192k")),
    "libvpx-vp9": Codec((".webm",), X264_PRESETS, 63, ("-c:a", "libopus", "-b:a", "160k")),
    "prores_ks": Codec((".mov",), PRORES_PROFILES, 0, ("-c:a", "pcm_s16le")),
}

MAX_CLIPS = 500
MAX_SECONDS = 6 * 3600
DEFAULT_DUCKING = {"target_db": -18.0, "attack_ms": 200.0, "release_ms": 500.0}


@dataclass
class Clip:
    path: Path
    still: bool
    in_point: float
    length: float  # seconds on the timeline
    speed: float


@dataclass
class Junction:
    xfade: Optional[str]  # None: a cut
    duration: float
    matte: Optional[Path] = None  # a luma matte: the picture whose light parts change first


@dataclass
class Overlay:
    path: Path
    start: float
    end: float
    x: str
    y: str


@dataclass
class Bed:
    path: Path
    volume: float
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


@dataclass
class RenderPlan:
    clips: List[Clip]
    junctions: List[Junction]
    overlays: List[Overlay]
    beds: List[Bed]
    ducking: Dict[str, float]
    output: Output
    frames: List[int] = field(default_factory=list)  # each clip's length in frames
    overlaps: List[int] = field(default_factory=list)  # each junction's transition in frames

    @property
    def total_frames(self) -> int:
        return sum(self.frames) - sum(self.overlaps)

    @property
    def seconds(self) -> float:
        return self.total_frames / self.output.fps


def refuse(detail: str):
    raise HttpError(400, detail)


def _number(value, what: str, lo: float, hi: float) -> float:
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        refuse(f"{what} must be a number")
    if not lo <= value <= hi:
        refuse(f"{what} must be between {lo:g} and {hi:g}")
    return float(value)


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
    if container not in codec.containers:
        refuse(f"{codec_name} is written as {' or '.join(codec.containers)}, not {container or 'frames'}")
    preset = raw.get("preset", codec.presets[0] if codec_name == "prores_ks" else "medium")
    if preset not in codec.presets:
        refuse("Unknown preset")
    crf = int(_number(raw.get("crf", 18), "output.crf", 0, 63))
    if crf > codec.max_crf:
        crf = codec.max_crf  # ProRes has no quality scale: 0 is its only value
    width = _number(raw.get("width", 1920), "output.width", 16, 7680)
    height = _number(raw.get("height", 1080), "output.height", 16, 4320)
    fps = _number(raw.get("fps", 30), "output.fps", 1, 120)
    return Output(codec_name, crf, preset, ffmpeg.even(width), ffmpeg.even(height), int(round(fps)))


def plan_render(manifest, container: str, find_media: Callable[[str], Optional[Path]]) -> RenderPlan:
    """Checks a render manifest; every refusal is a 400 with a detail naming the field."""
    manifest = _record(manifest, "manifest")
    output = _output(manifest.get("output"), container)
    v1 = _record(manifest.get("v1"), "v1")
    clips = []
    for n, raw in enumerate(_list(v1.get("clips"), "v1.clips", MAX_CLIPS)):
        raw = _record(raw, f"clip {n + 1}")
        path = _media(find_media, raw.get("source"), f"The source of clip {n + 1}", ("video", "image"))
        in_point = _number(raw.get("in_point", 0), f"clip {n + 1} in_point", 0, MAX_SECONDS)
        out_point = _number(raw.get("out_point"), f"clip {n + 1} out_point", 0, MAX_SECONDS)
        speed = _number(raw.get("speed", 1), f"clip {n + 1} speed", 0.05, 16)
        if out_point <= in_point:
            refuse(f"clip {n + 1} ends before it starts")
        clips.append(Clip(path, media_type(path.name) == "image", in_point, (out_point - in_point) / speed, speed))
    if not clips:
        refuse("Nothing to render: the timeline has no picture clips")

    transitions = []
    for n, raw in enumerate(_list(v1.get("transitions"), "v1.transitions", MAX_CLIPS)):
        raw = _record(raw, f"transition {n + 1}")
        kind = raw.get("type")
        if kind != LUMA_MATTE and kind not in XFADE_TRANSITIONS:
            refuse(f"transition {n + 1} has an unknown type")
        duration = _number(raw.get("duration", 0.5), f"transition {n + 1} duration", 0, 10)
        matte = None
        if kind == LUMA_MATTE and raw.get("luma_matte_path") not in (None, ""):
            matte = _media(find_media, raw["luma_matte_path"], f"The matte of transition {n + 1}", ("image",))
        # A luma matte without its picture is drawn as a dissolve.
        transitions.append(Junction(XFADE_TRANSITIONS.get(kind, "fade"), duration, matte))
    if len(transitions) > len(clips) - 1:
        refuse("v1 holds more transitions than junctions")
    # The manifest lists only the junctions that have a transition, in order, without saying
    # which they are; they go to the first junctions, and the rest are cuts.
    junctions = transitions + [Junction(None, 0.0) for _ in range(len(clips) - 1 - len(transitions))]

    overlays = []
    for n, raw in enumerate(_list(_record(manifest.get("v2", {}), "v2").get("overlays"), "v2.overlays", MAX_CLIPS)):
        raw = _record(raw, f"overlay {n + 1}")
        if raw.get("rendered_png") in (None, ""):
            continue  # a title the page has not drawn into a picture: nothing to lay over
        path = _media(find_media, raw["rendered_png"], f"The picture of overlay {n + 1}", ("image",))
        start = _number(raw.get("start", 0), f"overlay {n + 1} start", 0, MAX_SECONDS)
        end = _number(raw.get("end", start), f"overlay {n + 1} end", start, MAX_SECONDS)
        overlays.append(
            Overlay(
                path,
                start,
                end,
                _position(raw.get("x", "(W-w)/2"), "(W-w)/2", f"overlay {n + 1} x"),
                _position(raw.get("y", "(H-h)/2"), "(H-h)/2", f"overlay {n + 1} y"),
            )
        )

    audio = _record(manifest.get("audio", {}), "audio")
    if set(audio) - {"a1", "a2", "a3"}:
        refuse("audio takes the beds a1, a2 and a3 only")
    beds = []
    for key in sorted(audio):
        raw = _record(audio[key], f"audio bed {key}")
        path = _media(find_media, raw.get("source"), f"The source of audio bed {key}", ("audio", "video"))
        beds.append(
            Bed(
                path,
                _number(raw.get("volume", 1), f"{key} volume", 0, 4),
                _number(raw.get("fade_in", 0), f"{key} fade_in", 0, 600),
                _number(raw.get("fade_out", 0), f"{key} fade_out", 0, 600),
            )
        )

    raw_ducking = _record(manifest.get("ducking_settings") or {}, "ducking_settings")
    ducking = {
        "target_db": _number(raw_ducking.get("target_db", -18), "target_db", -60, 0),
        "attack_ms": _number(raw_ducking.get("attack_ms", 200), "attack_ms", 0.01, 2000),
        "release_ms": _number(raw_ducking.get("release_ms", 500), "release_ms", 0.01, 9000),
    }

    plan = RenderPlan(clips, junctions, overlays, beds, ducking, output)
    _fit_frames(plan)
    return plan


def _fit_frames(plan: RenderPlan) -> None:
    """Whole frames for every clip and transition, rounded along the running sums so the film
    is within half a frame of the manifest's length; a transition longer than either of its
    clips allows is shortened, and one under a frame becomes a cut."""
    fps = plan.output.fps
    edges = [0]
    total = 0.0
    for clip in plan.clips:
        total += clip.length
        edges.append(max(edges[-1] + 1, round(total * fps)))
    plan.frames = [b - a for a, b in zip(edges, edges[1:])]
    overlaps, used, wanted = [], 0, 0.0
    for k, junction in enumerate(plan.junctions):
        if junction.xfade is None:
            overlaps.append(0)
            continue
        wanted += junction.duration
        frames = round(wanted * fps) - used
        previous = overlaps[k - 1] if k else 0
        frames = min(frames, plan.frames[k] - previous - 1, plan.frames[k + 1] - 1)
        frames = max(0, frames)
        if frames == 0:
            junction.xfade = None
        overlaps.append(frames)
        used += frames
    plan.overlaps = overlaps


def _clip_chain(index: int, n: int, clip: Clip, frames: int, out: Output) -> str:
    speed = "" if clip.still or clip.speed == 1 else f"setpts=PTS/{clip.speed:.6f},"
    # A source that ends early holds its last frame, so every clip is exactly as long as planned.
    return (
        f"[{index}:v]setpts=PTS-STARTPTS,{speed}fps={out.fps},"
        f"scale={out.width}:{out.height}:force_original_aspect_ratio=decrease,"
        f"pad={out.width}:{out.height}:(ow-iw)/2:(oh-ih)/2:color=black,setsar=1,format=yuv420p,"
        f"tpad=stop_mode=clone:stop={frames},trim=end_frame={frames},setpts=PTS-STARTPTS[c{n}]"
    )


def _audio_chain(index: int, bed: Bed, seconds: float, label: str) -> str:
    chain = f"[{index}:a:0]aresample=48000,aformat=channel_layouts=stereo,volume={bed.volume:.4f}"
    if bed.fade_in > 0:
        chain += f",afade=t=in:d={bed.fade_in:.3f}"
    if bed.fade_out > 0:
        chain += f",afade=t=out:st={max(0.0, seconds - bed.fade_out):.3f}:d={bed.fade_out:.3f}"
    return chain + f",apad,atrim=end={seconds:.6f}[{label}]"


def _ducked_mix(labels: List[str], ducking: Dict[str, float]) -> Tuple[List[str], str]:
    """The first bed leads; the others are pressed down (ratio 20) while it is louder than the
    target level, with the attack and release of the ducking settings."""
    if len(labels) == 1:
        return [], labels[0]
    parts = [f"[{labels[0]}]asplit={len(labels)}[lead]" + "".join(f"[key{i}]" for i in range(1, len(labels)))]
    threshold = max(0.000977, min(1.0, 10 ** (ducking["target_db"] / 20)))
    mixed = ["lead"]
    for i, label in enumerate(labels[1:], start=1):
        parts.append(
            f"[{label}][key{i}]sidechaincompress=threshold={threshold:.6f}:ratio=20:"
            f"attack={ducking['attack_ms']:.3f}:release={ducking['release_ms']:.3f}[duck{i}]"
        )
        mixed.append(f"duck{i}")
    parts.append("".join(f"[{m}]" for m in mixed) + f"amix=inputs={len(mixed)}:normalize=0:duration=first[mix]")
    return parts, "mix"


def _has_audio(path: Path) -> bool:
    try:
        return bool(ffmpeg.media_info(path).get("has_audio"))
    except ffmpeg.MediaError:
        return False


def _matte_wipe(first: str, second: str, matte: int, running: int, overlap: int, out: Output, label: str) -> str:
    """A luma-matte transition: the second clip shows through where the matte is lighter than a
    level that falls from white to black over the overlap, so the light parts change first."""
    soft = 32
    level = f"({255 + soft})*(1-(N+0.5)/{overlap})"
    mask = f"clip((lum(X,Y)+{soft}-{level})*255/{soft},0,255)"
    return (
        f"[{first}]split[{label}a][{label}b];"
        f"[{label}a]trim=end_frame={running - overlap},setpts=PTS-STARTPTS[{label}body];"
        f"[{label}b]trim=start_frame={running - overlap},setpts=PTS-STARTPTS[{label}tail];"
        f"[{second}]split[{label}c][{label}d];"
        f"[{label}c]trim=end_frame={overlap},setpts=PTS-STARTPTS,format=yuva420p[{label}head];"
        f"[{label}d]trim=start_frame={overlap},setpts=PTS-STARTPTS[{label}rest];"
        f"[{matte}:v]scale={out.width}:{out.height},format=gray,trim=end_frame={overlap},"
        f"setpts=PTS-STARTPTS,geq=lum='{mask}'[{label}mask];"
        f"[{label}head][{label}mask]alphamerge[{label}in];"
        f"[{label}tail][{label}in]overlay=format=auto,format=yuv420p[{label}mix];"
        f"[{label}body][{label}mix][{label}rest]concat=n=3:v=1:a=0[{label}]"
    )


class _Inputs:
    """The command's inputs in order, each answering its index."""

    def __init__(self) -> None:
        self.args: List[str] = []
        self.count = 0

    def add(self, *args: str) -> int:
        self.args += [*args[:-1], "-i", args[-1]]
        self.count += 1
        return self.count - 1

    def still(self, path: Path, fps: int, seconds: float) -> int:
        return self.add("-loop", "1", "-framerate", str(fps), "-t", f"{seconds:.6f}", str(path))


def command(plan: RenderPlan, target: Path) -> List[str]:
    """The ffmpeg arguments that render the plan into `target`."""
    out = plan.output
    inputs = _Inputs()
    graph: List[str] = []
    for n, (clip, frames) in enumerate(zip(plan.clips, plan.frames)):
        spare = frames / out.fps + 1  # a second to spare; the graph cuts the exact frames
        if clip.still:
            index = inputs.still(clip.path, out.fps, spare)
        else:
            index = inputs.add("-ss", f"{clip.in_point:.6f}", "-t", f"{spare * clip.speed:.6f}", str(clip.path))
        graph.append(_clip_chain(index, n, clip, frames, out))
    current, running = "c0", plan.frames[0]
    for k, junction in enumerate(plan.junctions):
        nxt, label = f"c{k + 1}", f"s{k + 1}"
        overlap = plan.overlaps[k]
        if junction.xfade is None:
            graph.append(f"[{current}][{nxt}]concat=n=2:v=1:a=0[{label}]")
        elif junction.matte is not None:
            matte = inputs.still(junction.matte, out.fps, overlap / out.fps + 1)
            graph.append(_matte_wipe(current, nxt, matte, running, overlap, out, label))
        else:
            graph.append(
                f"[{current}][{nxt}]xfade=transition={junction.xfade}:duration={overlap / out.fps:.6f}:"
                f"offset={(running - overlap) / out.fps:.6f}[{label}]"
            )
        running += plan.frames[k + 1] - overlap
        current = label
    for n, overlay in enumerate(plan.overlays):
        index = inputs.still(overlay.path, out.fps, plan.seconds + 1)
        graph.append(
            f"[{index}:v]format=rgba[o{n}];[{current}][o{n}]overlay=x={overlay.x}:y={overlay.y}:"
            f"enable='between(t,{overlay.start:.3f},{overlay.end:.3f})'[v{n}]"
        )
        current = f"v{n}"
    graph.append(f"[{current}]format=yuv420p[video]")
    labels = []
    for n, bed in enumerate(b for b in plan.beds if _has_audio(b.path)):
        index = inputs.add(str(bed.path))
        graph.append(_audio_chain(index, bed, plan.seconds, f"bed{n}"))
        labels.append(f"bed{n}")
    maps = ["-map", "[video]"]
    if labels:
        parts, final = _ducked_mix(labels, plan.ducking)
        graph += parts
        maps += ["-map", f"[{final}]", *CODECS[out.codec].audio]
    else:
        maps += ["-an"]
    return [
        *inputs.args,
        "-filter_complex",
        ";".join(graph),
        *maps,
        *_video_codec(out),
        "-frames:v",
        str(plan.total_frames),
        "-r",
        str(out.fps),
        str(target),
    ]


def _video_codec(out: Output) -> List[str]:
    if out.codec == "prores_ks":
        return ["-c:v", "prores_ks", "-profile:v", out.preset, "-pix_fmt", "yuv422p10le"]
    if out.codec == "libvpx-vp9":
        return [
            "-c:v",
            "libvpx-vp9",
            "-crf",
            str(out.crf),
            "-b:v",
            "0",
            "-deadline",
            "good",
            "-cpu-used",
            "4",
            "-row-mt",
            "1",
            "-pix_fmt",
            "yuv420p",
        ]
    return [
        "-c:v",
        "libx264",
        "-preset",
        out.preset,
        "-crf",
        str(out.crf),
        "-pix_fmt",
        "yuv420p",
        "-movflags",
        "+faststart",
    ]


def render(plan: RenderPlan, target: Path, on_progress: Callable[[float], None], stop: threading.Event) -> bool:
    """Renders the plan; `on_progress` hears percent done. False when `stop` ended it."""
    total = max(plan.seconds, 1e-6)
    return ffmpeg.run_ffmpeg_watched(command(plan, target), lambda s: on_progress(min(99.0, 100 * s / total)), stop)
