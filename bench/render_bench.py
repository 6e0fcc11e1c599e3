"""The editor's render as a user starts it, through the server's export route and its job: a 60 s
timeline of 12 clips at 1080p, opacity and fades on half of them and a styled title over the
other half (a box with padding and rounded corners, a stroke, a blurred shadow, letter spacing,
lines wrapped at the maximum width), against a plain ffmpeg concat re-encode of the same clips;
the two run in turn, each first in every other pair (medians of interleaved runs); then ffmpeg's
peak memory for timelines of 24 and 48 clips (a V1 of more than 24 is drawn in parts, so the
peak stays flat in the number of clips). The last line gives the reference and the ratio.
BENCH_RENDER_SIZE (1920x1080), BENCH_RENDER_RUNS (5), BENCH_RENDER_CLIP_SECONDS (5) and
BENCH_RENDER_PEAKS (24,48; empty for none; 100,500 show the flat peak further, two minutes more)
set its length."""
import http.client
import json
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT))

from pelmar_load import start_server  # noqa: E402
from pelmar.media.render import render  # noqa: E402
from pelmar.media.render_plan import plan_render  # noqa: E402
from pelmar.store.files import atomic_write_json  # noqa: E402

W, H = (int(n) for n in os.environ.get("BENCH_RENDER_SIZE", "1920x1080").split("x"))
RUNS = int(os.environ.get("BENCH_RENDER_RUNS", 5))
PEAKS = [int(n) for n in os.environ.get("BENCH_RENDER_PEAKS", "24,48").split(",") if n]
# Long enough that the start of a job and of an ffmpeg are a small part of either side.
CLIP_SECONDS = float(os.environ.get("BENCH_RENDER_CLIP_SECONDS", 5))
FPS, CLIPS = 30, 12
PEAK_W, PEAK_H = 1280, 720
ENCODE = ("-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p")


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *args], check=True)


def make_clips(folder: Path, count: int, seconds: float, size=(W, H)):
    def make(n):
        path = folder / f"vid_bench_{n:03d}.mp4"
        ffmpeg(
            *("-f", "lavfi", "-i", f"testsrc2=s={size[0]}x{size[1]}:r={FPS}:d={seconds}"),
            *("-f", "lavfi", "-i", f"sine=frequency={220 + 20 * n}:duration={seconds}"),
            *(*ENCODE, "-c:a", "aac", "-shortest", str(path)),
        )
        return path

    # The test pattern is drawn on one thread: the clips are made side by side, before anything is timed.
    with ThreadPoolExecutor(len(os.sched_getaffinity(0))) as pool:
        return list(pool.map(make, range(count)))


# The title panel's styles, as the page's manifest sends them: a lower third and a wrapped,
# spaced, stroked headline.
TITLE_STYLES = [
    {
        "font": "sans",
        "bold": True,
        "italic": False,
        "font_size": 32,
        "color": "#FFFFFF",
        "position_x": 10,
        "position_y": 82,
        "opacity": 100,
        "align": "left",
        "line_height": 1.2,
        "letter_spacing": 0,
        "max_width": 40,
        "padding": 12,
        "border_radius": 6,
        "background_color": "#000000",
        "background_opacity": 70,
        "stroke_color": "#000000",
        "stroke_opacity": 100,
        "stroke_width": 0,
        "shadow_color": "#000000",
        "shadow_opacity": 50,
        "shadow_blur": 4,
    },
    {
        "font": "sans",
        "bold": True,
        "italic": False,
        "font_size": 96,
        "color": "#FFFFFF",
        "position_x": 50,
        "position_y": 45,
        "opacity": 90,
        "align": "center",
        "line_height": 1.2,
        "letter_spacing": 4,
        "max_width": 50,
        "padding": 24,
        "border_radius": 16,
        "background_color": "#202040",
        "background_opacity": 50,
        "stroke_color": "#FF4000",
        "stroke_opacity": 100,
        "stroke_width": 3,
        "shadow_color": "#000000",
        "shadow_opacity": 60,
        "shadow_blur": 12,
    },
]


def manifest(sources, seconds: float, size=(W, H), finish: bool = True):
    """Back-to-back clips with their sound; with `finish`, every other one at 80 % opacity
    fading in and out over half a second, picture and sound, and a styled title over each of
    the others."""
    v1, sounds, titles = [], [], []
    for n, source in enumerate(sources):
        place = {"source": source, "start": n * seconds, "in_point": 0, "out_point": seconds}
        look = {"opacity": 80, "fade_in": 0.5, "fade_out": 0.5} if finish and n % 2 == 0 else {}
        v1.append({**place, "duration": seconds, "speed": 1, "lut": None, **look})
        sounds.append({**place, "volume": 1, "muted": False, **{k: v for k, v in look.items() if k != "opacity"}})
        if finish and n % 2 == 1:
            words = f"Scene {n} of the harbour at dawn" if n % 4 == 1 else f"Name Here {n}"
            style = TITLE_STYLES[0] if n % 4 == 3 else TITLE_STYLES[1]
            title = {"rendered_png": "", "start": n * seconds, "end": (n + 1) * seconds, "x": "(W-w)/2"}
            titles.append({**title, "y": "(H-h)/2", "text": words, **style})
    output = {"codec": "libx264", "crf": 23, "preset": "veryfast", "width": size[0], "height": size[1], "fps": FPS}
    return {
        "v1": {"clips": v1, "transitions": []},
        "v2": {"overlays": titles},
        "audio": {"a1": {"source": sources[0], "volume": 1, "fade_in": 0, "fade_out": 0, "clips": sounds}},
        "output": output,
    }


class Server:
    """pelmar in its own process, its outputs seeded with the clips before it starts."""

    def __init__(self, folder: Path, clips):
        outputs = folder / "data" / "outputs"
        (outputs / ".meta").mkdir(parents=True)
        for n, clip in enumerate(clips):
            clip.rename(outputs / clip.name)
            record = {"filename": clip.name, "type": "video", "mode": "video", "created": 1_700_000_000 + n}
            atomic_write_json(outputs / ".meta" / f"{clip.name}.json", record)
        self.proc, self.port = start_server(folder / "data")
        listed = {m["name"]: m["path"] for m in self.call("GET", "/api/fiskarel/media")["media"]}
        self.paths = [listed[clip.name] for clip in clips]
        self.outputs = [outputs / clip.name for clip in clips]

    def call(self, method: str, path: str, body=None) -> dict:
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        try:
            headers = {
                "Host": f"127.0.0.1:{self.port}",
                "Content-Type": "application/json",
                "X-Ostrelo-Client": "studio",
            }
            conn.request(method, path, json.dumps(body) if body is not None else None, headers)
            resp = conn.getresponse()
            answer = json.loads(resp.read() or b"{}")
        finally:
            conn.close()
        if resp.status != 200:
            raise SystemExit(f"bench: {method} {path} answered {resp.status}: {answer}")
        return answer

    def export(self, body, name: str) -> None:
        job = self.call("POST", "/api/fiskarel/export", {"manifest": body, "output_path": name})["job_id"]
        while True:
            status = self.call("GET", f"/api/fiskarel/export/{job}")
            if status["status"] == "done":
                return
            if status["status"] == "error":
                raise SystemExit(f"bench: the export failed: {status.get('error')}")
            time.sleep(0.05)

    def close(self) -> None:
        self.proc.terminate()
        self.proc.wait(30)


def timed(fn) -> float:
    start = time.perf_counter()
    fn()
    return time.perf_counter() - start


def run_concat(clips, folder: Path) -> None:
    listing = folder / "list.txt"
    listing.write_text("".join(f"file '{c}'\n" for c in clips))
    ffmpeg("-f", "concat", "-safe", "0", "-i", str(listing), *ENCODE, "-c:a", "aac", str(folder / "concat.mp4"))


def peak_of(count: int, folder: Path) -> None:
    """Run alone in a child process: the largest ffmpeg child's resident peak, in MiB."""
    size = (PEAK_W, PEAK_H)
    clips = make_clips(folder, 4, 0.4, size)
    body = manifest([str(clips[n % 4]) for n in range(count)], 0.4, size, finish=False)
    plan = plan_render(body, ".mp4", lambda p: Path(p) if Path(p).is_file() else None)
    with tempfile.TemporaryDirectory(dir=folder) as work:
        assert render(plan, Path(work) / "many.mp4", lambda _: None, threading.Event())
    print(json.dumps({"peak_mib": resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024}))


def main() -> None:
    if sys.argv[1:2] == ["peak"]:
        with tempfile.TemporaryDirectory() as tmp:
            peak_of(int(sys.argv[2]), Path(tmp))
        return
    print(f"load average at the start: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    # Side by side: each child's peak is its own ffmpeg's, whatever runs beside it.
    started = time.perf_counter()
    children = {
        count: subprocess.Popen([sys.executable, __file__, "peak", str(count)], stdout=subprocess.PIPE, text=True)
        for count in PEAKS
    }
    for count, child in children.items():
        out = child.communicate()[0]
        if child.returncode:
            raise SystemExit(f"bench: the {count}-clip render failed")
        peak = json.loads(out.strip().splitlines()[-1])["peak_mib"]
        print(
            f"{count}-clip render ({count * 0.4:.0f} s at {PEAK_W}x{PEAK_H} {FPS} fps): ffmpeg peak {peak:.0f} MiB, "
            f"{time.perf_counter() - started:.0f} s from the start of both"
        )
    with tempfile.TemporaryDirectory() as tmp:
        folder = Path(tmp)
        server = Server(folder, make_clips(folder, CLIPS, CLIP_SECONDS))
        try:
            body = manifest(server.paths, CLIP_SECONDS)
            renders, concats = [], []
            for n in range(RUNS):
                # Each goes first in every other pair, so neither always meets a cooler machine.
                pair = [
                    lambda: renders.append(timed(lambda: server.export(body, f"bench_{n}.mp4"))),
                    lambda: concats.append(timed(lambda: run_concat(server.outputs, folder))),
                ]
                for run in pair if n % 2 == 0 else pair[::-1]:
                    run()
        finally:
            server.close()
    r, c = statistics.median(renders), statistics.median(concats)
    print(f"load average at the end: {os.getloadavg()[0]:.1f}")
    print(
        f"export of {CLIPS} clips, {CLIPS * CLIP_SECONDS:.0f} s at {W}x{H} {FPS} fps (opacity and fades on half, "
        "styled titles on the other half), "
        f"through the server's route and job: median of {RUNS} {r:.2f} s; reference, a plain ffmpeg concat "
        f"re-encode of the same clips: {c:.2f} s; ratio {r / c:.2f} (goal 1.5)"
    )


if __name__ == "__main__":
    main()
