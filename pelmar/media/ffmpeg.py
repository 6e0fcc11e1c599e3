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
from collections import deque
from pathlib import Path
from typing import Callable, Deque, List, Optional, Tuple

from . import camera

DEFAULT_MAX_PROCESSES = max(2, (os.cpu_count() or 4) // 2)
GATE_WAIT_SECONDS = 120.0


class MediaError(Exception):
    pass


class _FairGate:
    """A counting gate that lets waiters in in the order they came. (threading.Semaphore lets
    a newcomer overtake a woken waiter, so under steady load some waiters starve for seconds.)"""

    def __init__(self, places: int):
        self._free = places
        self._lock = threading.Lock()
        self._waiters: Deque[threading.Lock] = deque()

    def acquire(self, timeout: float) -> bool:
        with self._lock:
            if self._free and not self._waiters:
                self._free -= 1
                return True
            turn = threading.Lock()
            turn.acquire()
            self._waiters.append(turn)
        if turn.acquire(timeout=timeout):
            return True
        with self._lock:
            try:
                self._waiters.remove(turn)
                return False
            except ValueError:
                return True  # the place was handed over just as the wait ended

    def release(self) -> None:
        with self._lock:
            if self._waiters:
                self._waiters.popleft().release()  # the place passes straight to the next waiter
            else:
                self._free += 1


_gate = _FairGate(DEFAULT_MAX_PROCESSES)


def set_process_limit(count: int) -> None:
    """How many ffmpeg and ffprobe children may run at once (for the whole server)."""
    global _gate
    _gate = _FairGate(max(1, count))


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


def _die_with(server_pid: int) -> Optional[Callable[[], None]]:
    """The hook that makes a child get SIGKILL when the server goes, however it goes."""
    if _prctl is None:
        return None

    def arm() -> None:
        # Runs in the child between fork and exec: only system calls, nothing that locks.
        _prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
        if os.getppid() != server_pid:  # the server died before the signal was armed
            os._exit(1)

    return arm


def _run(args: List[str], timeout: float) -> Tuple[int, bytes, bytes]:
    """(exit code, output, error output) of one child; raises MediaError on a time-out."""
    gate = _gate
    if not gate.acquire(timeout=GATE_WAIT_SECONDS):
        raise MediaError("the media workers are busy; try again")
    try:
        # The parent-death signal belongs to the thread that forks; this thread waits for
        # the child, so the signal fires only when the server itself goes.
        proc = subprocess.Popen(
            args,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            preexec_fn=_die_with(os.getpid()),
        )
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
    finally:
        gate.release()


def ffmpeg_path() -> Optional[str]:
    return shutil.which("ffmpeg")


def ffprobe_path() -> Optional[str]:
    return shutil.which("ffprobe")


def run_ffmpeg(args: List[str], timeout: float = 300) -> None:
    exe = ffmpeg_path()
    if not exe:
        raise MediaError("ffmpeg is not installed")
    code, _, err = _run([exe, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", *args], timeout)
    if code != 0:
        lines = err.decode("utf-8", "replace").strip().splitlines()
        raise MediaError("ffmpeg failed: " + (lines[-1] if lines else f"exit {code}"))


def run_ffmpeg_watched(
    args: List[str],
    on_seconds: Callable[[float], None],
    stop: threading.Event,
    timeout: float = 6 * 3600,
    cwd: Optional[Path] = None,
) -> bool:
    """Runs ffmpeg, telling `on_seconds` how far into the output it has written; `stop` ends
    it at once. True when it finished, False when it was stopped; a failure raises MediaError."""
    exe = ffmpeg_path()
    if not exe:
        raise MediaError("ffmpeg is not installed")
    gate = _gate
    if not gate.acquire(timeout=GATE_WAIT_SECONDS):
        raise MediaError("the media workers are busy; try again")
    try:
        if stop.is_set():
            return False
        proc = subprocess.Popen(
            [exe, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-nostats", "-progress", "pipe:1", *args],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            preexec_fn=_die_with(os.getpid()),
            cwd=cwd,
        )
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
        if timed_out and timed_out[0]:
            raise MediaError("ffmpeg took too long")
        if stop.is_set():
            return False
        if code != 0:
            lines = b"".join(errors).decode("utf-8", "replace").strip().splitlines()
            raise MediaError("ffmpeg failed: " + (lines[-1] if lines else f"exit {code}"))
        return True
    finally:
        gate.release()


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
    return {
        "duration": round(duration, 3),
        "width": video.get("width"),
        "height": video.get("height"),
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
    run_ffmpeg([*args, "-t", f"{d:.3f}", str(out)])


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
) -> None:
    """Re-encodes a video through a filter chain of ours, with an optional trim, speed change
    (slow motion), frame-rate change (blended frames), picture overlay and new sound."""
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
        info = media_info(source)
        length = max(0.5, ((end if end is not None else info["duration"]) - (start or 0)) * speed)
        args += ["-f", "lavfi", "-t", f"{length:.3f}", "-i", f"aevalsrc='{audio_expr}':s=44100:d={length:.3f}"]
        audio_map = ["-map", f"{inputs}:a:0", *AAC, "-shortest"]
    elif speed == 1.0:
        audio_map = ["-map", "0:a?", *AAC]
    else:
        audio_map = ["-an"]
    run_ffmpeg([*args, "-filter_complex", graph, "-map", "[v]", *H264, *audio_map, str(out)])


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


def image_filter(sources: List[Path], out: Path, filter_complex: str, codec: str = "png") -> None:
    """Runs a still-picture filter graph (inputs [0:v], [1:v] ...; output [out]) into one
    PNG (or, with codec "mjpeg", JPEG) picture."""
    args = []
    for src in sources:
        args += ["-i", str(src)]
    quality = ["-q:v", "3"] if codec == "mjpeg" else []
    run_ffmpeg(
        [
            *args,
            "-filter_complex",
            filter_complex,
            "-map",
            "[out]",
            "-frames:v",
            "1",
            "-c:v",
            codec,
            *quality,
            "-f",
            "image2",
            str(out),
        ]
    )
