"""ffmpeg's peak memory for retouch work on a zero-filled 10000x10000 picture (284 KiB as a PNG):
the edit with a mask, the plain edit and the multi-reference; medians of 3, each beside the
address-space bound its child was given. Each run is a child process of its own, so its
children's resident peak is that operation's ffmpeg."""
import json
import os
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from pelmar.media import ffmpeg, retouch  # noqa: E402
from pelmar.media.picture_check import PictureLimits  # noqa: E402
from pelmar.media.png import SIGNATURE, _chunk  # noqa: E402

RUNS = 3
SIDE = 10000
MIB = 1024 * 1024


def zero_png(width: int, height: int, channels: int) -> bytes:
    packer = zlib.compressobj(9)
    row = bytes(1 + channels * width)
    data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    header = struct.pack(">IIBBBBB", width, height, 8, {3: 2, 4: 6}[channels], 0, 0, 0)
    return SIGNATURE + _chunk(b"IHDR", header) + _chunk(b"IDAT", data) + _chunk(b"IEND", b"")


OPERATIONS = {
    "edit with a mask": lambda ws, pic, mask: retouch.tint(ws, pic, mask, "warmer", 1),
    "edit": lambda ws, pic, mask: retouch.tint(ws, pic, None, "warmer", 1),
    "multi-reference (4 references)": lambda ws, pic, mask: retouch.multi_ref(ws, pic, [pic] * 4, "mix", 1),
}


def one_run(name: str, pictures: Path) -> None:
    picture, mask = (pictures / "picture.png").read_bytes(), (pictures / "mask.png").read_bytes()
    limits = []
    real = ffmpeg.image_filter

    def noted(sources, out, graph, work, codec="png"):
        limits.append(work.memory_limit)
        return real(sources, out, graph, work, codec)

    ffmpeg.image_filter = noted
    started = time.perf_counter()
    with tempfile.TemporaryDirectory() as tmp, retouch.Workspace(Path(tmp), PictureLimits()) as ws:
        OPERATIONS[name](ws, picture, mask)
    seconds = time.perf_counter() - started
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
    print(json.dumps({"peak": peak, "limit": max(limits), "seconds": seconds}))


def main() -> None:
    if sys.argv[1:2] == ["one"]:
        one_run(sys.argv[2], Path(sys.argv[3]))
        return
    # Made once for every run: compressing them takes a few seconds.
    pictures = Path(tempfile.mkdtemp(prefix="pixel-work-bench-"))
    try:
        (pictures / "picture.png").write_bytes(zero_png(SIDE, SIDE, 3))
        (pictures / "mask.png").write_bytes(zero_png(SIDE, SIDE, 4))
        report(pictures)
    finally:
        shutil.rmtree(pictures, ignore_errors=True)


def report(pictures: Path) -> None:
    print(f"picture {SIDE}x{SIDE}, {(pictures / 'picture.png').stat().st_size // 1024} KiB as a PNG")
    against_bound = []
    for name in OPERATIONS:
        runs = []
        for _ in range(RUNS):
            out = subprocess.run([sys.executable, __file__, "one", name, str(pictures)], capture_output=True, text=True)
            if out.returncode:
                lines = out.stderr.strip().splitlines()
                print(f"{name}: a run failed: {lines[-1] if lines else out.returncode}")
                continue
            runs.append(json.loads(out.stdout.strip().splitlines()[-1]))
        if not runs:
            continue
        peak = statistics.median(r["peak"] for r in runs) / MIB
        limit = runs[0]["limit"] / MIB
        seconds = statistics.median(r["seconds"] for r in runs)
        print(f"{name}: ffmpeg peak {peak:.0f} MiB (bound {limit:.0f} MiB), {seconds:.0f} s; medians of {len(runs)}")
        against_bound.append(f"{name} {peak:.0f} of {limit:.0f} MiB, ratio {peak / limit:.2f}")
    print(f"load average at the end: {os.getloadavg()[0]:.1f}")
    print(f"ffmpeg peak against the address-space bound its child was given: {'; '.join(against_bound)}")


if __name__ == "__main__":
    main()
