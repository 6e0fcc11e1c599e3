"""The editor's render against a plain ffmpeg concat of the same clips (a 60 s timeline of 12
clips, medians of 5), and ffmpeg's peak memory for timelines of 24, 100 and 500 clips (a V1 of
more than 24 is drawn in parts, so the peak stays flat in the number of clips)."""
import json
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from pelmar.media.render import render  # noqa: E402
from pelmar.media.render_plan import plan_render  # noqa: E402

RUNS = 5
W, H, FPS = 1280, 720, 30
CODEC = {"codec": "libx264", "crf": 23, "preset": "veryfast", "width": W, "height": H, "fps": FPS}


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *args], check=True)


def make_clips(folder: Path, count: int, seconds: float):
    clips = []
    for n in range(count):
        path = folder / f"clip{n}.mp4"
        ffmpeg(
            *("-f", "lavfi", "-i", f"testsrc2=s={W}x{H}:r={FPS}:d={seconds}"),
            *("-f", "lavfi", "-i", f"sine=frequency={220 + 20 * n}:duration={seconds}"),
            *("-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", str(path)),
        )
        clips.append(path)
    return clips


def manifest(clips, seconds: float):
    v1, sounds = [], []
    for n, path in enumerate(clips):
        place = {"source": str(path), "start": n * seconds, "in_point": 0, "out_point": seconds}
        v1.append({**place, "duration": seconds, "speed": 1, "lut": None})
        sounds.append({**place, "volume": 1, "muted": False})
    return {
        "v1": {"clips": v1, "transitions": []},
        "v2": {"overlays": []},
        "audio": {"a1": {"source": str(clips[0]), "volume": 1, "fade_in": 0, "fade_out": 0, "clips": sounds}},
        "output": CODEC,
    }


def timed(fn) -> float:
    start = time.perf_counter()
    fn()
    return time.perf_counter() - start


def run_render(body, folder: Path, name: str) -> None:
    plan = plan_render(body, ".mp4", lambda p: Path(p) if Path(p).is_file() else None)
    with tempfile.TemporaryDirectory(dir=folder) as work:
        assert render(plan, Path(work) / name, lambda _: None, threading.Event())


def run_concat(clips, folder: Path) -> None:
    listing = folder / "list.txt"
    listing.write_text("".join(f"file '{c}'\n" for c in clips))
    ffmpeg(
        *("-f", "concat", "-safe", "0", "-i", str(listing)),
        *(
            "-c:v",
            "libx264",
            "-preset",
            "veryfast",
            "-crf",
            "23",
            "-pix_fmt",
            "yuv420p",
            "-c:a",
            "aac",
            str(folder / "concat.mp4"),
        ),
    )


def peak_of(count: int, folder: Path) -> None:
    """Run alone in a child process: the largest ffmpeg child's resident peak, in MiB."""
    clips = make_clips(folder, 4, 0.4)
    body = manifest([clips[n % 4] for n in range(count)], 0.4)
    run_render(body, folder, "many.mp4")
    print(json.dumps({"peak_mib": resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024}))


def main() -> None:
    if sys.argv[1:2] == ["peak"]:
        with tempfile.TemporaryDirectory() as tmp:
            peak_of(int(sys.argv[2]), Path(tmp))
        return
    print(f"load average at the start: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    with tempfile.TemporaryDirectory() as tmp:
        folder = Path(tmp)
        clips = make_clips(folder, 12, 5.0)
        body = manifest(clips, 5.0)
        renders, concats = [], []
        for _ in range(RUNS):
            renders.append(timed(lambda: run_render(body, folder, "film.mp4")))
            concats.append(timed(lambda: run_concat(clips, folder)))
    r, c = statistics.median(renders), statistics.median(concats)
    print(f"render of 12 clips, 60 s at {W}x{H} {FPS} fps: median {r:.2f} s; plain concat {c:.2f} s; ratio {r / c:.2f}")
    for count in (24, 100, 500):
        started = time.perf_counter()
        args = [sys.executable, __file__, "peak", str(count)]
        out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
        peak = json.loads(out.strip().splitlines()[-1])["peak_mib"]
        print(
            f"{count}-clip render ({count * 0.4:.0f} s at {W}x{H} {FPS} fps): ffmpeg peak {peak:.0f} MiB, "
            f"{time.perf_counter() - started:.0f} s"
        )
    print(f"load average at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
