"""The timeline editor's render: a checked plan (render_plan) drawn by ffmpeg.

The film is the timeline, frame for frame: V1 clips at their places with black in the gaps,
transitions centred on their own cuts, upper clips laid over at their places, titles and
subtitles drawn first as pictures (text_pictures) and laid over at their frames, every sound
clip mixed at its place. The filter graph goes to ffmpeg as a
script file, and a long V1 is drawn in parts first, so neither the command line nor ffmpeg's
memory grows with the number of clips."""
import shutil
import threading
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path
from typing import Callable, List, Set, Tuple

from . import ffmpeg, pixel_bounds, text_pictures
from .render_look import look_filters
from .render_plan import CODECS, MAX_FILM_SECONDS, Bed, Junction, Picture, RenderPlan, Sound

PART_CLIPS = 24  # V1 clips per part when the V1 is drawn in parts
PROBES_AT_ONCE = 8
# Layers are blended into the film's own 4:2:0 frames: only the layer's picture is converted,
# where "auto" would turn every frame of the film to RGB and back for a picture with alpha.
BLEND = "format=yuv420"
FORMAT_NAMES = {"libx264": "MP4 (H.264)", "libvpx-vp9": "WebM (VP9)", "prores_ks": "MOV (ProRes)"}


class RenderFailed(ffmpeg.MediaError):
    """ffmpeg refused the render: the text says what the user can change, `cause` is ffmpeg's
    own words, for the log."""

    def __init__(self, advice: str, cause: str):
        super().__init__(advice)
        self.cause = cause


def failure_advice(plan: RenderPlan) -> str:
    out = plan.output
    if out.audio == "only":
        return (
            "The sound could not be mixed. Check that every sound clip's file still plays, or "
            "remove the clip that does not; the server log has the details."
        )
    written = "PNG frames" if out.frames_folder else FORMAT_NAMES[out.codec]
    return (
        f"The film could not be written as {written} at {out.width}x{out.height}, {out.fps} fps. "
        "Try another format or a smaller size, or remove a clip whose file does not play; "
        "the server log has the details."
    )


def _fading(clip: Picture, over: bool) -> List[str]:
    """Opacity and fades. On V1 the picture goes towards the black beneath it (the graph is
    limited-range YUV there: black is 16, grey 128); an upper clip goes towards clear, showing
    the track below. A fade-out ends at the clip's own end: a transition's tail past it stays dark."""
    if clip.opacity >= 1 and not clip.fade_in and not clip.fade_out:
        return []
    chain = ["format=yuva420p" if over else "format=yuv420p"]
    if clip.opacity < 1:
        o = f"{clip.opacity:.4f}"
        towards_black = f"lutyuv=y=16+(val-16)*{o}:u=128+(val-128)*{o}:v=128+(val-128)*{o}"
        chain.append(f"lutyuv=a=val*{o}" if over else towards_black)
    alpha = ":alpha=1" if over else ""
    fade_in, fade_out = min(clip.fade_in, clip.frames), min(clip.fade_out, clip.frames)
    if fade_in:
        chain.append(f"fade=t=in:s=0:n={fade_in}{alpha}")
    if fade_out:
        chain.append(f"fade=t=out:s={clip.frames - fade_out}:n={fade_out}{alpha}")
    return chain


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


class _Graph:
    """A filter graph being written, with the files it needs written into the render's folder."""

    def __init__(self, plan: RenderPlan, folder: Path) -> None:
        self.plan = plan
        self.out = plan.output
        self.folder = folder
        self.inputs = _Inputs()
        self.parts: List[str] = []
        self.files = 0

    def write(self, prefix: str, data, suffix: str = "") -> str:
        """A file of ours in the render's folder; the graph names it relative to that folder."""
        self.files += 1
        name = f"{prefix}{self.files}{suffix}"
        target = self.folder / name
        if isinstance(data, Path):
            shutil.copyfile(data, target)
        else:
            target.write_text(data, encoding="utf-8")
        return name

    def picture(self, clip: Picture, label: str, over: bool) -> None:
        out = self.out
        frames = clip.frames + clip.tail
        if clip.still:
            # Decoded and fitted once: the hold below makes every frame of the clip of it.
            # One frame long; the GIF reader has no frame rate to set and gives its first frame.
            rate = () if clip.path.suffix.lower() == ".gif" else ("-framerate", str(out.fps))
            index = self.inputs.add(*rate, str(clip.path))
        else:
            seconds = frames / out.fps * clip.speed
            index = self.inputs.add(
                "-ss", f"{clip.in_point:.6f}", "-t", f"{seconds + (0 if clip.reversed else 1):.6f}", str(clip.path)
            )
        fit = f"scale={out.width}:{out.height}:force_original_aspect_ratio=decrease"
        if over:  # an upper clip leaves what is beside its picture to the track below
            fit += f",format=yuva420p,pad={out.width}:{out.height}:(ow-iw)/2:(oh-ih)/2:color=black@0"
        else:
            fit += f",pad={out.width}:{out.height}:(ow-iw)/2:(oh-ih)/2:color=black,format=yuv420p"
        chain = [f"[{index}:v]{'trim=end_frame=1,' if clip.still else ''}setpts=PTS-STARTPTS", fit, "setsar=1"]
        if clip.reversed:
            chain += ["reverse", "setpts=PTS-STARTPTS"]
        if not clip.still and clip.speed != 1:
            chain.append(f"setpts=PTS/{clip.speed:.6f}")
        lut = self.write("lut", clip.look.lut, ".cube") if clip.look.lut is not None else ""
        chain += [f"fps={out.fps}", *look_filters(clip.look, lut)]
        # A source that ends early holds its last frame, so every clip is exactly as long as planned.
        chain += [f"tpad=stop_mode=clone:stop={frames}", f"trim=end_frame={frames}", *_fading(clip, over)]
        if clip.lead:
            chain.append(f"tpad=start_mode=clone:start={clip.lead}")
        chain.append(f"setpts=PTS-STARTPTS+{clip.first - clip.lead}/({out.fps}*TB)" if over else "setpts=PTS-STARTPTS")
        self.parts.append(",".join(chain) + f"[{label}]")

    def black(self, frames: int, label: str) -> None:
        out = self.out
        self.parts.append(
            f"color=c=black:s={out.width}x{out.height}:r={out.fps},format=yuv420p,setsar=1,"
            f"trim=end_frame={frames},setpts=PTS-STARTPTS[{label}]"
        )


def _matte_wipe(g: _Graph, first: str, second: str, junction: Junction, running: int, label: str) -> str:
    """A luma-matte transition: the second clip shows through where the matte is lighter than a
    level that falls from white to black over the overlap, so the light parts change first."""
    out, overlap = g.out, junction.frames
    matte = g.inputs.still(junction.matte, out.fps, overlap / out.fps + 1)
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


def _v1_run(g: _Graph, clips: List[Picture], junctions: dict, start: int, end: int, tag: str) -> str:
    """V1 from frame `start` to `end`: its clips in that stretch with black in the gaps, joined
    by their transitions; answers the label of the stream."""
    runs: List[str] = []
    cursor, current, running = start, None, 0
    for n, clip in enumerate(clips):
        if clip.first > cursor:
            if current:
                runs.append(current)
            g.black(clip.first - cursor, f"{tag}g{n}")
            runs.append(f"{tag}g{n}")
            current = None
        label = f"{tag}c{n}"
        g.picture(clip, label, over=False)
        length = clip.lead + clip.frames + clip.tail
        junction = junctions.get(id(clips[n - 1])) if n and current else None
        if junction is None:
            if current:
                runs.append(current)
            current, running = label, length
        else:
            joined = f"{tag}x{n}"
            if junction.matte is not None:
                g.parts.append(_matte_wipe(g, current, label, junction, running, joined))
            else:
                g.parts.append(
                    f"[{current}][{label}]xfade=transition={junction.xfade}:duration={junction.frames / g.out.fps:.6f}:"
                    f"offset={(running - junction.frames) / g.out.fps:.6f}[{joined}]"
                )
            current, running = joined, running + length - junction.frames
        cursor = clip.first + clip.frames
    if current:
        runs.append(current)
    if end > cursor:
        g.black(end - cursor, f"{tag}end")
        runs.append(f"{tag}end")
    if len(runs) == 1:
        return runs[0]
    g.parts.append("".join(f"[{r}]" for r in runs) + f"concat=n={len(runs)}:v=1:a=0[{tag}v1]")
    return f"{tag}v1"


def part_clips(frame: Tuple[int, int]) -> int:
    """V1 clips per part: PART_CLIPS, or fewer where frames this large would make one part's
    work more than half of the megapixels all children may hold, so a 4K film still renders
    on a machine with less memory (in more, shorter parts) instead of being refused."""
    frames = pixel_bounds.budget_megapixels() * 1_000_000 / 2 / max(1, frame[0] * frame[1])
    fitting = int((frames - pixel_bounds.VIDEO_FRAMES_HELD) // pixel_bounds.FRAMES_PER_INPUT)
    return max(1, min(PART_CLIPS, fitting))


def _v1_parts(plan: RenderPlan) -> List[Tuple[int, int, List[Picture]]]:
    """The V1 in stretches of at most part_clips clips, cut only where no transition crosses."""
    joined = {j.clip for j in plan.junctions}
    most = part_clips((plan.output.width, plan.output.height))
    parts, clips, start = [], [], 0
    for n, clip in enumerate(plan.v1):
        if len(clips) >= most and n - 1 not in joined:
            parts.append((start, clip.first, clips))
            clips, start = [], clip.first
        clips.append(clip)
    parts.append((start, plan.total_frames, clips))
    return parts


def _junctions(plan: RenderPlan) -> dict:
    return {id(plan.v1[j.clip]): j for j in plan.junctions}


def _sounds(g: _Graph, sounds: List[Sound], tag: str, heard: Set[Path], since: float = 0.0) -> List[str]:
    """Each sound at its place (counted from `since`), as labels of the graph; `heard` holds
    the files that have sound."""
    labels = []
    # Parts mixed by this render are not written yet, but have sound.
    for n, sound in enumerate(s for s in sounds if s.path.parent == g.folder or s.path in heard):
        if sound.seconds >= MAX_FILM_SECONDS:
            index = g.inputs.add(str(sound.path))
        else:
            index = g.inputs.add("-ss", f"{sound.in_point:.6f}", "-t", f"{sound.seconds:.6f}", str(sound.path))
        label = f"{tag}s{n}"
        chain = [f"[{index}:a:0]asetpts=PTS-STARTPTS", "aresample=48000", "aformat=channel_layouts=stereo"]
        chain += _tempo(sound.speed) + [f"volume={sound.volume:.4f}"]
        length = sound.seconds / sound.speed
        if sound.fade_in > 0:
            chain.append(f"afade=t=in:st=0:d={sound.fade_in:.4f}")
        if sound.fade_out > 0:
            chain.append(f"afade=t=out:st={max(0.0, length - sound.fade_out):.4f}:d={sound.fade_out:.4f}")
        if sound.at > since:
            chain.append(f"adelay={round((sound.at - since) * 1000)}:all=1")
        g.parts.append(",".join(chain) + f"[{label}]")
        labels.append(label)
    return labels


def _sound_parts(plan: RenderPlan, folder: Path, heard: Set[Path]) -> Tuple[List[Bed], List[Tuple[List[str], float]]]:
    """Beds of many clips mixed in parts of PART_CLIPS first, each part a WAV of its own stretch,
    so the film's own run opens a few files rather than one per clip."""
    beds, runs = [], []
    for b, bed in enumerate(plan.beds):
        if len(bed.sounds) <= PART_CLIPS:
            beds.append(bed)
            continue
        mixed = []
        ordered = sorted(bed.sounds, key=lambda s: s.at)
        for k in range(0, len(ordered), PART_CLIPS):
            sounds = ordered[k : k + PART_CLIPS]
            since = sounds[0].at
            until = min(plan.seconds, max(s.at + s.seconds / s.speed for s in sounds))
            g = _Graph(plan, folder)
            labels = _sounds(g, sounds, "p", heard, since)
            if not labels or until <= since:
                continue
            mix = "".join(f"[{x}]" for x in labels) + f"amix=inputs={len(labels)}:normalize=0:duration=longest"
            g.parts.append(
                mix + f",atrim=end={until - since:.6f}[part]"
                if len(labels) > 1
                else f"[{labels[0]}]atrim=end={until - since:.6f}[part]"
            )
            name = f"sound{b}_{k}.wav"
            args = [*g.inputs.args, *_script(g, f"sound{b}_{k}.txt"), "-map", "[part]", "-c:a", "pcm_f32le", name]
            runs.append((args, until - since))
            mixed.append(Sound(folder / name, since, 0.0, until - since, 1.0, 1.0))
        beds.append(Bed(mixed, bed.fade_in, bed.fade_out))
    return beds, runs


def _audio(g: _Graph, beds_in: List[Bed], heard: Set[Path]) -> str:
    """The mixed sound of the film, or "" when it has none. Every bed is its clips at their
    places; the first bed leads and the others are pressed down while it is louder than the
    ducking target (ratio 20), with the attack and release of the ducking settings."""
    plan, seconds = g.plan, g.plan.seconds
    beds = []
    for b, bed in enumerate(beds_in):
        labels = _sounds(g, bed.sounds, f"b{b}", heard)
        if not labels:
            continue
        mix = f"bed{b}"
        chain = "".join(f"[{x}]" for x in labels)
        chain += f"amix=inputs={len(labels)}:normalize=0:duration=longest," if len(labels) > 1 else "anull,"
        chain += f"apad,atrim=end={seconds:.6f}"
        if bed.fade_in > 0:
            chain += f",afade=t=in:d={bed.fade_in:.3f}"
        if bed.fade_out > 0:
            chain += f",afade=t=out:st={max(0.0, seconds - bed.fade_out):.3f}:d={bed.fade_out:.3f}"
        g.parts.append(chain + f"[{mix}]")
        beds.append(mix)
    if len(beds) <= 1:
        return beds[0] if beds else ""
    ducking = plan.ducking
    g.parts.append(f"[{beds[0]}]asplit={len(beds)}[lead]" + "".join(f"[key{i}]" for i in range(1, len(beds))))
    threshold = max(0.000977, min(1.0, 10 ** (ducking["target_db"] / 20)))
    mixed = ["lead"]
    for i, label in enumerate(beds[1:], start=1):
        g.parts.append(
            f"[{label}][key{i}]sidechaincompress=threshold={threshold:.6f}:ratio=20:"
            f"attack={ducking['attack_ms']:.3f}:release={ducking['release_ms']:.3f}[duck{i}]"
        )
        mixed.append(f"duck{i}")
    g.parts.append("".join(f"[{m}]" for m in mixed) + f"amix=inputs={len(mixed)}:normalize=0:duration=first[mix]")
    return "mix"


def _tempo(speed: float) -> List[str]:
    """atempo takes 0.5 to 100 at a time: slower speeds are a chain of halvings."""
    if speed == 1:
        return []
    steps = []
    while speed < 0.5:
        steps.append("atempo=0.5")
        speed /= 0.5
    return steps + [f"atempo={speed:.6f}"]


def _has_audio(path: Path) -> bool:
    try:
        return bool(ffmpeg.media_info(path).get("has_audio"))
    except ffmpeg.MediaError:
        return False


def _heard(plan: RenderPlan) -> Set[Path]:
    """The sound clips' files that have sound, probed side by side: one after another, a
    dozen clips kept the film from starting for a second."""
    paths = list(dict.fromkeys(s.path for bed in plan.beds for s in bed.sounds))
    if not paths:
        return set()
    with ThreadPoolExecutor(min(PROBES_AT_ONCE, len(paths))) as pool:
        return {path for path, has in zip(paths, pool.map(_has_audio, paths)) if has}


def _video(g: _Graph, base: str, lanes: List[text_pictures.Lane]) -> str:
    """V2 clips, pictures and the lanes of text laid over the V1 stream `base`."""
    plan, out = g.plan, g.out
    current = base
    for n, clip in enumerate(plan.v2):
        g.picture(clip, f"u{n}", over=True)
        g.parts.append(f"[{current}][u{n}]overlay=x=0:y=0:eof_action=pass:{BLEND}[w{n}]")
        current = f"w{n}"
    for n, overlay in enumerate(plan.overlays):
        # Decoded and converted once; the overlay holds the one frame for the whole film.
        index = g.inputs.add(str(overlay.path))
        g.parts.append(
            f"[{index}:v]format=rgba[o{n}];[{current}][o{n}]overlay=x={overlay.x}:y={overlay.y}:eof_action=repeat:"
            f"{BLEND}:enable='between(n,{overlay.first},{max(overlay.first, overlay.last - 1)})'[v{n}]"
        )
        current = f"v{n}"
    for n, lane in enumerate(lanes):
        index = g.inputs.add("-f", "concat", "-safe", "0", g.write("lane", lane.listing, ".txt"))
        x, y = lane.rect[:2]
        g.parts.append(
            f"[{current}][{index}:v]overlay=x={x}:y={y}:eof_action=repeat:{BLEND}{text_pictures.enable(lane)}[t{n}]"
        )
        current = f"t{n}"
    pixels = "rgb24" if out.frames_folder else "yuv420p"
    g.parts.append(f"[{current}]trim=end_frame={plan.total_frames},format={pixels}[video]")
    return "video"


def _video_codec(plan: RenderPlan) -> List[str]:
    out = plan.output
    if out.frames_folder:
        return ["-c:v", "png", "-start_number", "1"]
    if out.codec == "prores_ks":
        return ["-c:v", "prores_ks", "-profile:v", out.preset, "-pix_fmt", "yuv422p10le"]
    if out.codec == "libvpx-vp9":
        quality = ["-lossless", "1"] if out.crf == 0 else ["-crf", str(out.crf), "-b:v", "0"]
        return [
            "-c:v",
            "libvpx-vp9",
            *quality,
            "-deadline",
            "good",
            "-cpu-used",
            "4",
            "-row-mt",
            "1",
            "-pix_fmt",
            "yuv420p",
        ]
    # CRF 0 is x264's lossless mode (its High 4:4:4 Predictive profile, which some players lack).
    return [
        "-c:v",
        "libx264",
        "-preset",
        out.preset,
        *(["-qp", "0"] if out.crf == 0 else ["-crf", str(out.crf)]),
        "-pix_fmt",
        "yuv420p",
        "-movflags",
        "+faststart",
    ]


def _script(g: _Graph, name: str) -> List[str]:
    (g.folder / name).write_text(";\n".join(g.parts), encoding="utf-8")
    return ["-filter_complex_script", name]


def _pictures(plan: RenderPlan, folder: Path) -> Tuple[List[text_pictures.Lane], List[Tuple[List[str], float, int]]]:
    """The lanes of titles and subtitles, and the runs that draw their pictures (each with the
    texts it draws)."""
    out = plan.output
    if out.audio == "only" or not (plan.texts or plan.subtitles):
        return [], []
    missing = text_pictures.missing_fonts(plan.texts + plan.subtitles)
    if missing:
        raise ffmpeg.MediaError("the title font is not installed: " + ", ".join(missing))
    lanes = text_pictures.lanes_of(plan.texts, plan.subtitles, (out.width, out.height), plan.total_frames)
    g = _Graph(plan, folder)
    g.files = 100_000
    runs = []
    for k, run in enumerate(text_pictures.picture_runs(lanes, lambda p, d, s: g.write(p, d, s))):
        script = f"pictures{k}.txt"
        (folder / script).write_text(";\n".join(run.graph), encoding="utf-8")
        runs.append((text_pictures.picture_args(run, script), 0.02 * len(run.outputs), run.texts))
    for lane in lanes:
        lane.listing = text_pictures.listing(lane, out.fps)
    return lanes, runs


def _commands(plan: RenderPlan, folder: Path, target: str) -> List[Tuple[List[str], float, int]]:
    """The ffmpeg runs that render the plan into `target` (a name in `folder`, where they run),
    each with the seconds of output it writes and the texts it draws."""
    runs: List[Tuple[List[str], float]] = []
    out = plan.output
    final = _Graph(plan, folder)
    sound_runs: List[Tuple[List[str], float]] = []
    beds, heard = plan.beds, set()
    if out.audio == "only" or (out.audio == "include" and not out.frames_folder):
        heard = _heard(plan)
        beds, sound_runs = _sound_parts(plan, folder, heard)
    if out.audio == "only":
        sound = _audio(final, beds, heard)
        if not sound:
            final.parts.append(f"anullsrc=r=48000:cl=stereo,atrim=end={plan.seconds:.6f}[silence]")
            sound = "silence"
        maps = ["-map", f"[{sound}]", "-c:a", "pcm_s16le"]
        args = [*final.inputs.args, *_script(final, "graph.txt"), *maps, "-t", f"{plan.seconds:.6f}", target]
        return [(a, s, 0) for a, s in sound_runs + [(args, plan.seconds)]]

    lanes, picture_runs = _pictures(plan, folder)
    parts = _v1_parts(plan)
    junctions = _junctions(plan)
    if len(parts) == 1:
        base = _v1_run(final, plan.v1, junctions, 0, plan.total_frames, "")
    else:
        listing = []
        for k, (start, end, clips) in enumerate(parts):
            g = _Graph(plan, folder)
            g.files = 1000 * (k + 1)
            label = _v1_run(g, clips, junctions, start, end, "")
            name = f"part{k}.mkv"
            lossless = ["-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p"]
            args = [*g.inputs.args, *_script(g, f"part{k}.txt"), "-map", f"[{label}]", *lossless]
            runs.append(([*args, "-frames:v", str(end - start), name], (end - start) / out.fps))
            listing.append(f"file '{name}'")
        (folder / "parts.txt").write_text("\n".join(listing) + "\n", encoding="utf-8")
        index = final.inputs.add("-f", "concat", "-safe", "0", "parts.txt")
        final.parts.append(f"[{index}:v]setpts=PTS-STARTPTS[base]")
        base = "base"
    video = _video(final, base, lanes)
    maps = ["-map", f"[{video}]"]
    sound = _audio(final, beds, heard) if out.audio == "include" and not out.frames_folder else ""
    maps += ["-map", f"[{sound}]", *CODECS[out.codec].audio] if sound else ["-an"]
    args = [*final.inputs.args, *_script(final, "graph.txt"), *maps, *_video_codec(plan)]
    runs.append(([*args, "-frames:v", str(plan.total_frames), "-r", str(out.fps), target], plan.seconds))
    return picture_runs + [(a, s, 0) for a, s in sound_runs + runs]


def commands(plan: RenderPlan, folder: Path, target: str) -> List[Tuple[List[str], float]]:
    """The ffmpeg runs that render the plan into `target` (a name in `folder`, where they run),
    each with the seconds of output it writes."""
    return [(args, seconds) for args, seconds, _ in _commands(plan, folder, target)]


def render(plan: RenderPlan, target: Path, on_progress: Callable[[float], None], stop: threading.Event) -> bool:
    """Renders the plan into `target` (a film, a .wav, or a folder of numbered PNGs, made here);
    `on_progress` hears percent done. False when `stop` ended it."""
    folder = target.parent
    if plan.output.frames_folder:
        target.mkdir()
        name = f"{target.name}/frame_%06d.png"
    else:
        name = target.name
    runs = _commands(plan, folder, name)
    total = max(sum(seconds for _, seconds, _ in runs), 1e-6)
    done = 0.0
    frame = (plan.output.width, plan.output.height)
    for args, seconds, texts in runs:
        try:
            finished = ffmpeg.run_ffmpeg_watched(
                args,
                lambda s: on_progress(min(99.0, 100 * (done + min(s, seconds)) / total)),
                stop,
                cwd=folder,
                work=pixel_bounds.video_work(frame, inputs=args.count("-i"), texts=texts),
            )
        except ffmpeg.MediaError as err:
            if not str(err).startswith(ffmpeg.FAILED):
                raise  # our own words already (memory, time)
            raise RenderFailed(failure_advice(plan), str(err)) from err
        if not finished:
            return False
        done += seconds
    return True
