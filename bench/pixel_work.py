"""ffmpeg's peak memory for retouch work on a zero-filled 10000x10000 picture (284 KiB as a PNG):
the edit with a mask, the plain edit and the multi-reference; medians of 3, each beside the
address-space bound its child was given. Each run is a child process of its own, so its
children's resident peak is that operation's ffmpeg. Runs go side by side, each on cores of
its own (as many as ffmpeg's picture filters take threads), while the sum of their bounds fits
in the memory free at the start."""
import json
import os
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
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


class _Bounded(Exception):
    pass


def bounds(pictures: Path) -> dict:
    """Each operation's address-space bound, as its child will be given it (no ffmpeg runs)."""
    picture, mask = (pictures / "picture.png").read_bytes(), (pictures / "mask.png").read_bytes()
    found = {}
    real = ffmpeg.image_filter

    def noted(sources, out, graph, work, codec="png"):
        raise _Bounded(work.memory_limit)

    ffmpeg.image_filter = noted
    try:
        for name, operation in OPERATIONS.items():
            with tempfile.TemporaryDirectory() as tmp, retouch.Workspace(Path(tmp), PictureLimits()) as ws:
                try:
                    operation(ws, picture, mask)
                except _Bounded as bound:
                    found[name] = bound.args[0]
    finally:
        ffmpeg.image_filter = real
    return found


def available_bytes() -> int:
    with open("/proc/meminfo") as f:
        return next(int(line.split()[1]) * 1024 for line in f if line.startswith("MemAvailable:"))


def lanes() -> list:
    """Disjoint sets of the cores given, one a run: as many cores as ffmpeg's filters take threads."""
    cores = sorted(os.sched_getaffinity(0))
    size = ffmpeg.PICTURE_FILTER_THREADS
    return [cores[i : i + size] for i in range(0, len(cores) - size + 1, size)] or [cores]


def all_runs(pictures: Path) -> dict:
    """Every operation's RUNS runs, each in a child pinned to a lane of its own; a run waits
    while its bound and those of the runs going would not fit in the memory free at the start."""
    limit = bounds(pictures)
    budget = available_bytes()
    pending = sorted((name for name in OPERATIONS for _ in range(RUNS)), key=lambda name: -limit[name])
    outcomes = {name: [] for name in OPERATIONS}
    state = threading.Condition()
    held = [0]

    def lane(cores):
        while True:
            with state:
                state.wait_for(lambda: not pending or not held[0] or held[0] + limit[pending[0]] <= budget)
                if not pending:
                    return
                name = pending.pop(0)
                held[0] += limit[name]
            try:
                pinned = ["taskset", "-c", ",".join(map(str, cores))]
                argv = [*pinned, sys.executable, __file__, "one", name, str(pictures)]
                outcomes[name].append(subprocess.run(argv, capture_output=True, text=True))
            finally:
                with state:
                    held[0] -= limit[name]
                    state.notify_all()

    workers = [threading.Thread(target=lane, args=(cores,)) for cores in lanes()]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    return outcomes


def report(pictures: Path) -> None:
    print(f"picture {SIDE}x{SIDE}, {(pictures / 'picture.png').stat().st_size // 1024} KiB as a PNG")
    against_bound = []
    outcomes = all_runs(pictures)
    for name in OPERATIONS:
        runs = []
        for out in outcomes[name]:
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
