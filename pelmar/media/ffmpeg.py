"""ffmpeg and ffprobe, always run with an argument list (never a shell). Every value in
the arguments is a number or a path of ours; page text never reaches them.

Every child goes through `_run`: at most a few run at once (they are the heaviest work of the
server), and on Linux each one dies with the server, so a killed server leaves no encoder
writing into the folders a restart clears."""
import ctypes
import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import time
from contextlib import contextmanager
from pathlib import Path
from typing import Callable, Iterator, List, Optional, Tuple

from ..turns import step_aside
from . import camera, pixel_bounds
from .gate import FairGate, waits_within  # noqa: F401 (callers name it here)
from .media_error import MediaBusy, MediaError, MediaTooLarge  # noqa: F401 (callers name them here)
from .picture_check import PictureError, picture_size
from .upright import upright_probe
from .pixel_bounds import PixelWork

DEFAULT_MAX_PROCESSES = max(2, (os.cpu_count() or 4) // 2)
GATE_WAIT_SECONDS = 120.0
FAILED = "ffmpeg failed: "  # the start of every failure that carries ffmpeg's own words


_gate = FairGate(DEFAULT_MAX_PROCESSES)


def set_process_limit(count: int) -> None:
    """How many ffmpeg and ffprobe children may run at once (for the whole server)."""
    global _gate
    _gate = FairGate(max(1, count))


def _load_prctl():
    if not sys.platform.startswith("linux"):
        return None
    try:
        prctl = ctypes.CDLL(None, use_errno=True).prctl
    except (OSError, AttributeError):
        return None
    prctl.argtypes = [ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    return prctl


_prctl = _load_prctl()
_PR_SET_PDEATHSIG = 1


def _child_setup(server_pid: int, memory_limit: int) -> Callable[[], None]:
    """The hook that makes a child get SIGKILL when the server goes, however it goes, and
    caps its address space."""

    def arm() -> None:
        # Runs in the child between fork and exec: only system calls, nothing that locks.
        if _prctl is not None:
            _prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
            if os.getppid() != server_pid:  # the server died before the signal was armed
                os._exit(1)
        pixel_bounds.limit_memory(memory_limit)

    return arm


def _child_env() -> dict:
    # Fewer allocator arenas, so the address-space cap measures pixels more than reservations.
    return {**os.environ, "MALLOC_ARENA_MAX": "2"}


def _run(args: List[str], timeout: float, work: Optional[PixelWork] = None) -> Tuple[int, bytes, bytes]:
    """(exit code, output, error output) of one child; raises MediaError on a time-out, and
    MediaTooLarge when the work is over its bounds."""
    limited = work or pixel_bounds.UNNAMED
    with pixel_bounds.held(work), _place():
        code, out, err = _communicate(args, timeout, limited.memory_limit)
    if code != 0 and pixel_bounds.out_of_memory(code, err):
        raise pixel_bounds.over_limit(limited)
    return code, out, err


@contextmanager
def _place() -> Iterator[None]:
    """One of the places for a child, waited for in turn (the request loop goes on meanwhile)."""
    step_aside()
    gate = _gate
    if not gate.acquire(timeout=GATE_WAIT_SECONDS):
        raise MediaBusy("The media workers are busy; try again in a moment")
    since = time.monotonic()
    try:
        yield
    finally:
        gate.release(held_for=time.monotonic() - since)


# Where util-linux has them, these arm the child's parent-death signal and cap its address
# space in the child itself; the server then needs no code between fork and exec, and Python
# starts the child with vfork. A fork copies the server's page tables and makes every page it
# touches afterwards a copy: under load that cost the server more than the requests themselves.
_SETPRIV = shutil.which("setpriv") if _prctl is not None else None
_PRLIMIT = shutil.which("prlimit")


def _spawn(args: List[str], memory_limit: int, cwd: Optional[Path] = None) -> subprocess.Popen:
    """A child with no input, its output and errors piped, bounded in memory and ended with us."""
    setup = None
    if _SETPRIV and _PRLIMIT:
        args = [_SETPRIV, "--pdeathsig", "KILL", "--", _PRLIMIT, f"--as={memory_limit}", "--", *args]
    else:
        setup = _child_setup(os.getpid(), memory_limit)
    return subprocess.Popen(
        args,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        preexec_fn=setup,
        env=_child_env(),
        cwd=cwd,
    )


def _communicate(args: List[str], timeout: float, memory_limit: int) -> Tuple[int, bytes, bytes]:
    # The parent-death signal belongs to the thread that forks; this thread waits for
    # the child, so the signal fires only when the server itself goes.
    proc = _spawn(args, memory_limit)
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        raise MediaError(f"{os.path.basename(args[0])} took too long")
    except BaseException:
        proc.kill()
        proc.wait()
        raise
    return proc.returncode, out, err


def ffmpeg_path() -> Optional[str]:
    return shutil.which("ffmpeg")


def ffprobe_path() -> Optional[str]:
    return shutil.which("ffprobe")


def run_ffmpeg(args: List[str], timeout: float = 300, work: Optional[PixelWork] = None) -> None:
    exe = ffmpeg_path()
    if not exe:
        raise MediaError("ffmpeg is not installed")
    code, _, err = _run([exe, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", *args], timeout, work)
    if code != 0:
        lines = err.decode("utf-8", "replace").strip().splitlines()
        raise MediaError(FAILED + (lines[-1] if lines else f"exit {code}"))


def run_ffmpeg_watched(
    args: List[str],
    on_seconds: Callable[[float], None],
    stop: threading.Event,
    timeout: float = 6 * 3600,
    cwd: Optional[Path] = None,
    work: Optional[PixelWork] = None,
) -> bool:
    """Runs ffmpeg, telling `on_seconds` how far into the output it has written; `stop` ends
    it at once. True when it finished, False when it was stopped; a failure raises MediaError."""
    exe = ffmpeg_path()
    if not exe:
        raise MediaError("ffmpeg is not installed")
    limited = work or pixel_bounds.UNNAMED
    with pixel_bounds.held(work), _place():
        if stop.is_set():
            return False
        args = [exe, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-nostats", "-progress", "pipe:1", *args]
        code, errors, timed_out = _watch(args, on_seconds, stop, timeout, cwd, limited.memory_limit)
    if timed_out:
        raise MediaError("ffmpeg took too long")
    if stop.is_set():
        return False
    if code != 0:
        if pixel_bounds.out_of_memory(code, errors):
            raise pixel_bounds.over_limit(limited)
        lines = errors.decode("utf-8", "replace").strip().splitlines()
        raise MediaError(FAILED + (lines[-1] if lines else f"exit {code}"))
    return True


def _watch(
    args: List[str],
    on_seconds: Callable[[float], None],
    stop: threading.Event,
    timeout: float,
    cwd: Optional[Path],
    memory_limit: int,
) -> Tuple[int, bytes, bool]:
    """(exit code, error output, whether it ran out of time) of a child read as it runs."""
    proc = _spawn(args, memory_limit, cwd)
    errors: List[bytes] = []
    drain = threading.Thread(target=lambda: errors.append(proc.stderr.read()), daemon=True)
    drain.start()
    finished = threading.Event()
    timed_out = []

    def watch() -> None:
        deadline = time.monotonic() + timeout
        while not finished.wait(0.05):
            if stop.is_set() or time.monotonic() > deadline:
                timed_out.append(not stop.is_set())
                proc.kill()
                return

    watcher = threading.Thread(target=watch, daemon=True)
    watcher.start()
    try:
        for line in proc.stdout:
            key, _, value = line.decode("ascii", "replace").strip().partition("=")
            if key == "out_time_us" and value.isdigit():
                on_seconds(int(value) / 1e6)
        code = proc.wait()
    finally:
        finished.set()
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        watcher.join()
        drain.join(5)
        proc.stdout.close()
        proc.stderr.close()
    return code, b"".join(errors), bool(timed_out and timed_out[0])


def probe(path: Path) -> dict:
    exe = ffprobe_path()
    if not exe:
        raise MediaError("ffprobe is not installed")
    code, out, _ = _run(
        [
            exe,
            "-v",
            "error",
            "-show_entries",
            "format=duration,format_name:stream=codec_type,codec_name,width,height," "r_frame_rate,pix_fmt,sample_rate",
            "-of",
            "json",
            str(path),
        ],
        60,
    )
    if code != 0:
        raise MediaError("not a media file ffprobe can read")
    return json.loads(out.decode("utf-8") or "{}")


def media_info(path: Path) -> dict:
    info = probe(path)
    streams = info.get("streams", [])
    video = next((s for s in streams if s.get("codec_type") == "video"), {})
    audio = next((s for s in streams if s.get("codec_type") == "audio"), None)
    fps = 0.0
    num, _, den = str(video.get("r_frame_rate", "0/1")).partition("/")
    try:
        fps = float(num) / float(den or 1)
    except (ValueError, ZeroDivisionError):
        pass
    try:
        duration = float(info.get("format", {}).get("duration", 0) or 0)
    except ValueError:
        duration = 0.0
    width, height = upright_probe(path, video.get("width"), video.get("height"))  # a photo as it stands
    return {
        "duration": round(duration, 3),
        "width": width,
        "height": height,
        "fps": round(fps, 3),
        "has_audio": audio is not None,
        "video_codec": video.get("codec_name"),
        "audio_codec": audio.get("codec_name") if audio else None,
    }


def version() -> Optional[str]:
    exe = ffmpeg_path()
    if not exe:
        return None
    try:
        out = _run([exe, "-version"], 20)[1].decode("utf-8", "replace")
    except (OSError, MediaError):
        return None
    first = out.splitlines()[0] if out else ""
    parts = first.split()
    return parts[2] if len(parts) > 2 else first


# H.264 High in yuv420p with the index up front plays in Chromium and, with the libav
# plugins of GStreamer, in WebKitGTK.
H264 = ["-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p", "-movflags", "+faststart"]
AAC = ["-c:a", "aac", "-b:a", "128k", "-ac", "2", "-ar", "44100"]


def even(n: float) -> int:
    return max(2, int(round(n / 2)) * 2)


def _picture_pixels(*paths: Optional[Path]) -> int:
    """Pixels of these pictures from their headers; one that can't be read counts as much as a
    child that names none."""
    total = 0
    for path in paths:
        if path is None:
            continue
        try:
            w, h = picture_size(path.read_bytes())
            total += w * h
        except (OSError, PictureError):
            total += pixel_bounds.UNNAMED_PIXELS
    return total


def still_to_video(
    picture: Path,
    out: Path,
    width: int,
    height: int,
    duration: float,
    fps: int,
    audio_expr: Optional[str] = None,
    audio_file: Optional[Path] = None,
    last_picture: Optional[Path] = None,
    drift: float = 1.0,
    camera_movement: Optional[str] = None,
) -> None:
    """A slow pan with a hue drift over one picture, so the clip visibly moves, ending on
    `last_picture` through a cross-fade when one is given; the sound is a synthetic
    expression or a given audio file (padded or cut to the clip's length). A chosen camera
    movement takes the place of the pan."""
    w, h = even(width), even(height)
    cw, ch = even(w * 1.18), even(h * 1.18)
    d = max(1.0 / fps, duration)  # a clip for a short gap is as short as asked, one frame at least
    loop = ["-loop", "1", "-framerate", str(fps), "-t", f"{d:.3f}"]
    args = [*loop, "-i", str(picture)]
    pan = (
        camera.zoompan(camera_movement, w, h, max(1, round(d * fps)), fps)
        or f"crop={w}:{h}:x='(iw-ow)*t/{d:.3f}':y='(ih-oh)*(0.5+0.4*sin(2*PI*t/{d:.3f}))'"
    )
    graph = (
        f"[0:v]scale={cw}:{ch}:force_original_aspect_ratio=increase,crop={cw}:{ch},{pan},"
        f"hue=h='{30 * drift:.1f}*sin(2*PI*t/{d:.3f})',format=yuv420p,settb=1/{fps}"
    )
    if last_picture is not None:
        args += [*loop, "-i", str(last_picture)]
        graph += (
            f"[first];[1:v]scale={w}:{h}:force_original_aspect_ratio=increase,crop={w}:{h},"
            f"format=yuv420p,settb=1/{fps}[last];"
            f"[first][last]xfade=transition=fade:duration={d * 0.3:.3f}:offset={d * 0.35:.3f}"
        )
    graph += "[v]"
    audio_input = 2 if last_picture is not None else 1
    if audio_file is not None:
        args += ["-i", str(audio_file)]
    elif audio_expr:
        args += ["-f", "lavfi", "-i", f"aevalsrc='{audio_expr}':s=44100:d={d:.3f}"]
    args += ["-filter_complex", graph, "-map", "[v]", "-r", str(fps), *H264]
    if audio_file is not None or audio_expr:
        args += ["-map", f"{audio_input}:a:0", "-af", "apad", *AAC]
    else:
        args += ["-an"]
    work = pixel_bounds.video_work((cw, ch), _picture_pixels(picture, last_picture))
    run_ffmpeg([*args, "-t", f"{d:.3f}", str(out)], work=work)


def transform_video(
    source: Path,
    out: Path,
    vf: str,
    start: Optional[float] = None,
    end: Optional[float] = None,
    fps: Optional[float] = None,
    audio_expr: Optional[str] = None,
    speed: float = 1.0,
    overlay_image: Optional[Path] = None,
    out_height: int = 0,
) -> None:
    """Re-encodes a video through a filter chain of ours, with an optional trim, speed change
    (slow motion), frame-rate change (blended frames), picture overlay and new sound;
    `out_height` is the height the chain may scale up to."""
    info = media_info(source)
    w, h = info["width"] or 0, info["height"] or 0
    if h and out_height > h:
        w, h = round(w * out_height / h), out_height
    work = pixel_bounds.video_work((w, h), _picture_pixels(overlay_image))
    args = []
    if start is not None and start > 0:
        args += ["-ss", f"{start:.3f}"]
    if end is not None and end > (start or 0):
        args += ["-t", f"{end - (start or 0):.3f}"]
    args += ["-i", str(source)]
    chain = vf or "null"
    if speed != 1.0:
        chain += f",setpts={speed:.4f}*PTS"
    if fps:
        chain += f",framerate=fps={fps:.3f}"
    chain += ",scale=trunc(iw/2)*2:trunc(ih/2)*2"
    inputs = 1
    if overlay_image is not None:
        args += ["-i", str(overlay_image)]
        inputs += 1
        graph = f"[0:v]{chain}[base];[1:v]scale=160:-2[pic];" f"[base][pic]overlay=W-w-16:16,format=yuv420p[v]"
    else:
        graph = f"[0:v]{chain},format=yuv420p[v]"
    if audio_expr:
        length = max(0.5, ((end if end is not None else info["duration"]) - (start or 0)) * speed)
        args += ["-f", "lavfi", "-t", f"{length:.3f}", "-i", f"aevalsrc='{audio_expr}':s=44100:d={length:.3f}"]
        audio_map = ["-map", f"{inputs}:a:0", *AAC, "-shortest"]
    elif speed == 1.0:
        audio_map = ["-map", "0:a?", *AAC]
    else:
        audio_map = ["-an"]
    run_ffmpeg([*args, "-filter_complex", graph, "-map", "[v]", *H264, *audio_map, str(out)], work=work)


def synth_audio(out: Path, expr: str, duration: float, container_args: Optional[List[str]] = None) -> None:
    d = max(0.5, duration)
    run_ffmpeg(
        [
            "-f",
            "lavfi",
            "-i",
            f"aevalsrc='{expr}':s=44100:d={d:.3f}",
            *(container_args or ["-c:a", "pcm_s16le"]),
            str(out),
        ]
    )


def to_wav(source: Path, out: Path) -> None:
    run_ffmpeg(["-i", str(source), "-vn", "-c:a", "pcm_s16le", "-ar", "44100", str(out)])


# Slice threads for picture filters: each thread reserves its own stacks and buffers, so the
# count is capped to keep the memory a picture needs the same on any machine.
PICTURE_FILTER_THREADS = min(4, os.cpu_count() or 1)


def image_filter(sources: List[Path], out: Path, filter_complex: str, work: PixelWork, codec: str = "png") -> None:
    """Runs a still-picture filter graph (inputs [0:v], [1:v] ...; output [out]) into one
    PNG (or, with codec "mjpeg", JPEG) picture; `work` is the pixels the graph holds."""
    args = []
    for src in sources:
        args += ["-threads", "1", "-i", str(src)]  # a single picture gains nothing from frame threads
    quality = ["-q:v", "3"] if codec == "mjpeg" else []
    run_ffmpeg(
        [
            *args,
            "-filter_complex_threads",
            str(PICTURE_FILTER_THREADS),
            "-filter_complex",
            filter_complex,
            "-map",
            "[out]",
            "-frames:v",
            "1",
            "-c:v",
            codec,
            "-threads",
            "1",
            *quality,
            "-f",
            "image2",
            str(out),
        ],
        work=work,
    )
