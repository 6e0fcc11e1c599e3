"""Benchmark: opening the Settings dialog in the desktop window, with the backdrop's blur and
with the plain overlay, frame by frame.

Starts the test build of the host (its probe runs bench/host_dialog_page.js in the page) in a
temporary project root whose server is the real stand-in, on the built page, in both of
WebKit's ways of drawing: composited (its default; without a graphics card the compositor
draws through software GL) and uncomposited (the page painted on its main thread into a
shared picture, as the window tests run it). Launches alternate between the two; within one,
openings with and without the blur alternate. Frames are the page's animation frames from the
click on. Last, the screen is grabbed with the dialog open, with the blur and without it, to
show that the blur is drawn at all (the rail beside the dialog must come out softer).
    xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/host_dialogs.py build/tests/host/ostrelo_probe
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
PELMAR = os.path.join(HERE, "..", "pelmar")
PAGE_SCRIPT = os.path.join(HERE, "host_dialog_page.js")
LAUNCHES = int(os.environ.get("BENCH_LAUNCHES", 1))  # per way of drawing
RUNS = int(os.environ.get("BENCH_RUNS", 5))  # openings per look and launch
WATCH_MS = int(os.environ.get("BENCH_WATCH_MS", 2000))
HOLD_MS = 4000
WIDTH, HEIGHT = 1440, 900
# The page as built, and the plain overlay: what lies under the dialog without its blur.
LOOKS = {
    "blur": "",
    "plain": "[data-dialog-underlay] { filter: none !important; }",
}
LOOKS.update(json.loads(os.environ.get("BENCH_LOOKS", "{}")))
MODES = {"composited": {}, "uncomposited": {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"}}
FRAME_MS = 1000 / 60


def wait_for(what, find, timeout):
    deadline = time.monotonic() + timeout
    while True:
        found = find()
        if found:
            return found
        if time.monotonic() > deadline:
            raise RuntimeError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.05)


def events(report):
    try:
        with open(report, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]
    except FileNotFoundError:
        return []


def sharpness(x, y):
    """Mean difference between neighbouring grey pixels of the rail's side of the window."""
    w, h = WIDTH // 2 - 280, HEIGHT
    grey = subprocess.run(
        ["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-colorspace", "gray", "-depth", "8", "gray:-"],
        check=True,
        capture_output=True,
    ).stdout
    rows = [grey[r * w : (r + 1) * w] for r in range(h)]
    return sum(abs(a - b) for row in rows for a, b in zip(row, row[1:])) / (h * (w - 1))


def one_launch(probe, mode_env):
    tmp = tempfile.mkdtemp(prefix="ostrelo-dialog-bench-")
    proc = None
    try:
        binary = make_studio(tmp, probe, PELMAR, link=True)
        script = os.path.join(tmp, "page.js")
        options = {"runs": RUNS, "watchMs": WATCH_MS, "holdMs": HOLD_MS, "looks": LOOKS, "held": ["blur", "plain"]}
        with open(PAGE_SCRIPT, encoding="utf-8") as src, open(script, "w", encoding="utf-8") as out:
            out.write(f"const options = {json.dumps(options)};\n")
            out.write(src.read())
        report = os.path.join(tmp, "report.jsonl")
        os.makedirs(os.path.join(tmp, "pelmar-data"))
        env = studio_env(
            tmp,
            {
                "LANGUAGE": "en",
                "OSTRELO_PROBE_REPORT": report,
                "OSTRELO_PROBE_RESIZE": f"{WIDTH}x{HEIGHT}",
                "OSTRELO_PROBE_SCRIPT": script,
                "PELMAR_DATA_DIR": os.path.join(tmp, "pelmar-data"),
                "PELMAR_WARMUP_SECONDS": "0",
                **mode_env,
            },
        )
        stderr = os.path.join(tmp, "host-stderr.txt")
        with open(stderr, "wb") as err:
            proc = subprocess.Popen([binary], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        try:
            done = wait_for(
                "the page script's answer",
                lambda: next((e for e in events(report) if e["event"] == "script" and e["answer"] is not None), None),
                300,
            )
        except RuntimeError as error:
            with open(stderr, encoding="utf-8", errors="replace") as f:
                tail = f.read()[-2000:]
            raise RuntimeError(f"{error}; the window reported {events(report)[-3:]}; its error stream ends: {tail}")
        answer = done["answer"]
        if "js_error" in answer:
            raise RuntimeError(f"the page script failed: {answer['js_error']}")
        x, y = next(e["frame"] for e in events(report) if e["event"] == "started")[:2]
        blurred = sharpness(x, y)
        if time.time() * 1000 > answer["switchAt"] - 200:
            raise RuntimeError("the screen grab of the blurred backdrop ended after the blur was taken away")
        time.sleep(max(0, answer["switchAt"] / 1000 - time.time()) + 1)
        answer["sharpness"] = {"blur": blurred, "plain": sharpness(x, y)}
        return answer
    finally:
        if proc is not None:
            if proc.poll() is None:
                os.kill(proc.pid, signal.SIGUSR1)
            try:
                proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                proc.kill()
        shutil.rmtree(tmp, ignore_errors=True)


def longest_gap(times, after=0.0):
    times = [0.0, *times]  # the click, just after the watch began
    gaps = [(b - a, a) for a, b in zip(times, times[1:]) if b > after]
    return max(gaps) if gaps else (0.0, 0.0)


def figures(run):
    longest, at = longest_gap(run["times"])
    gaps = [b - a for a, b in zip([0.0, *run["times"]], run["times"])]
    blur_phase = longest_gap(run["times"], after=run["full"] - 200 if run["full"] is not None else 0)[0]
    return {
        "shown": run["shown"],
        "full": run["full"],
        "longest": longest,
        "at": at,
        "blur_phase": blur_phase,
        "settled": (
            statistics.median(settled)
            if (settled := [b - a for a, b in zip(run["times"], run["times"][1:]) if a > (run["full"] or 1e9) + 100])
            else None
        ),
        "over": sum(1 for g in gaps if g > FRAME_MS + 1),
        "late": sum(g - FRAME_MS for g in gaps if g > FRAME_MS + 1),
        "task": max(run["tasks"], default=0.0),
    }


def report(mode, launches):
    print(f"--- {mode}")
    first = launches[0]
    print(f"{first['agent']}; page {first['size'][0]}x{first['size'][1]} at {first['dpr']}x")
    for launch in launches:
        f = figures(launch["first"])
        print(f"first opening (code loads): drawn at {f['shown']:.0f} ms, longest frame {f['longest']:.0f} ms")
    for look in LOOKS:
        runs = [figures(r) for launch in launches for r in launch["runs"] if r["look"] == look]
        filters = sorted({r["filter"] for launch in launches for r in launch["runs"] if r["look"] == look})

        def line(key, label, runs=runs):
            values = [r[key] for r in runs if r[key] is not None]
            if not values:
                return f"  {label}: none"
            listed = ", ".join(f"{v:.0f}" for v in values)
            return f"  {label}: median {statistics.median(values):.0f} (runs {listed})"

        print(f"{look} ({len(runs)} openings; the filter under the dialog: {', '.join(filters)})")
        print(line("shown", "dialog drawn after the click, ms"))
        print(line("full", "blur in after the click, ms"))
        print(line("longest", "longest frame from the click until the blur is in, ms"))
        begun = ", ".join(f"{r['at']:.0f}" for r in runs)
        print(f"    begun at: {begun} ms")
        print(line("blur_phase", "longest frame from 200 ms before the blur on, ms"))
        print(line("settled", "median frame once the blur is in, ms"))
        print(line("over", f"frames over {FRAME_MS + 1:.1f} ms"))
        print(line("late", "time those frames ran over a frame, ms"))
        if first["longTasks"]:
            print(line("task", "longest long task, ms"))
    if not first["longTasks"]:
        print("this WebKit reports no long tasks (PerformanceObserver has no 'longtask')")
    sharp = [launch["sharpness"] for launch in launches]
    drawn = all(s["blur"] < 0.8 * s["plain"] for s in sharp)
    print(
        "screen grab beside the open dialog, mean neighbour difference: blur "
        + ", ".join(f"{s['blur']:.2f}" for s in sharp)
        + "; plain "
        + ", ".join(f"{s['plain']:.2f}" for s in sharp)
        + ("" if drawn else " (this way of drawing shows no blur)")
    )


def against_plain(results):
    """One line: the blur's longest frame after the click against the plain overlay's, per way of drawing."""

    def longest(launches, look):
        return statistics.median(
            figures(r)["longest"] for launch in launches for r in launch["runs"] if r["look"] == look
        )

    parts = []
    for mode, launches in results.items():
        blur, plain = longest(launches, "blur"), longest(launches, "plain")
        parts.append(
            f"{mode} {blur:.0f} vs {plain:.0f} ms, ratio {blur / plain:.2f}x" if plain else f"{mode} {blur:.0f} vs 0 ms"
        )
    return (
        "Settings dialog, longest frame from the click against the plain overlay (interleaved openings, medians): "
        + "; ".join(parts)
    )


def main():
    probe = sys.argv[1]
    modes = os.environ.get("BENCH_MODES", ",".join(MODES)).split(",")
    results = {mode: [] for mode in modes}
    for _ in range(LAUNCHES):
        for mode in modes:
            try:
                results[mode].append(one_launch(probe, MODES[mode]))
            except RuntimeError as error:
                print(f"{mode}: a launch failed and is left out: {error}", file=sys.stderr)
    if not all(results.values()):
        sys.exit("bench/host_dialogs.py: a way of drawing has no launch that finished")
    if os.environ.get("BENCH_RAW"):
        with open(os.environ["BENCH_RAW"], "w", encoding="utf-8") as f:
            json.dump(results, f)
    for mode, launches in results.items():
        report(mode, launches)
    print(against_plain(results))


if __name__ == "__main__":
    main()
