"""Benchmark: host start to first paint of the embedded page, and the host's resident memory.

Runs the test build of the host (its probe reports what the window shows) several times in one
Xvfb, in a temporary project root whose fake server never listens, and prints medians.
    xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/host_startup.py build/tests/host/ostrelo_probe 5
"""
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from host_studio import make_studio, studio_env

HERE = os.path.dirname(os.path.abspath(__file__))
FAKE_PELMAR = os.path.join(HERE, "..", "tests", "host", "fixtures", "fake_pelmar", "pelmar")


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status", encoding="utf-8") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return 0


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children", encoding="utf-8") as f:
            return [int(p) for p in f.read().split()]
    except FileNotFoundError:
        return []


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm", encoding="utf-8") as f:
            return f.read().strip()
    except FileNotFoundError:
        return ""


def one_run(probe):
    tmp = tempfile.mkdtemp(prefix="ostrelo-bench-")
    try:
        binary = make_studio(tmp, probe, FAKE_PELMAR)
        report = os.path.join(tmp, "report.jsonl")
        env = studio_env(
            tmp,
            {
                "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
                "OSTRELO_PROBE_REPORT": report,
                "FAKE_PELMAR_MODE": "quiet",
                "OSTRELO_PROBE_ATTEMPTS": "1000",
            },
        )
        started = time.time() * 1000
        proc = subprocess.Popen(
            [binary], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
        )
        deadline = time.monotonic() + 30
        load = None
        while load is None:
            if time.monotonic() > deadline:
                raise RuntimeError("the embedded page did not load within 30 s")
            time.sleep(0.05)
            if os.path.exists(report):
                with open(report, encoding="utf-8") as f:
                    load = next((e for e in map(json.loads, f) if e["event"] == "load"), None)
        with open(report, encoding="utf-8") as f:
            finished = next(e for e in map(json.loads, f) if e["event"] == "load_finished")
        paints = {p["name"]: p["epochMs"] for p in (load["page"].get("paint") or [])}
        first_paint = paints.get("first-contentful-paint", paints.get("first-paint"))
        time.sleep(0.5)
        host = rss_kib(proc.pid)
        webkit = sum(rss_kib(c) for c in children(proc.pid) if comm(c).startswith("WebKit"))
        os.kill(proc.pid, signal.SIGUSR1)
        proc.wait(timeout=20)
        for c in children(proc.pid):
            os.kill(c, signal.SIGKILL)
        return (first_paint - started if first_paint else None), finished["epoch_ms"] - started, host, webkit
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    probe, runs = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 5
    results = [one_run(probe) for _ in range(runs)]
    paints = [r[0] for r in results if r[0] is not None]
    loads = [r[1] for r in results]
    print(
        f"host start to the embedded page loaded: median {statistics.median(loads):.0f} ms over {runs} runs "
        f"(min {min(loads):.0f}, max {max(loads):.0f})"
    )
    print(
        f"host start to first paint of the embedded page: median {statistics.median(paints):.0f} ms "
        f"over {len(paints)} runs (min {min(paints):.0f}, max {max(paints):.0f})"
        if paints
        else "host start to first paint: the page reported no paint timing"
    )
    print(
        f"host resident memory: median {statistics.median(r[2] for r in results) / 1024:.1f} MiB; "
        f"with its WebKit processes: {statistics.median(r[2] + r[3] for r in results) / 1024:.1f} MiB"
    )


if __name__ == "__main__":
    main()
