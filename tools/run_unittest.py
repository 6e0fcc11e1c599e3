"""Runs a unittest tree and writes its counts as JSON for the summary line.

Each test module runs in its own process, a few side by side: most of the suite's time is
waiting on live servers and child processes, not the CPU. Each module's output is printed
whole, in name order, with its time."""
import json
import os
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

COUNTS = "PELMAR_TEST_COUNTS"


def run_here(start: str, report: str) -> int:
    import unittest

    sys.path.insert(0, os.getcwd())
    loader = unittest.defaultTestLoader
    suite = loader.loadTestsFromName(start) if not os.path.isdir(start) else loader.discover(start, top_level_dir=".")
    result = unittest.TextTestRunner(verbosity=1, stream=sys.stdout).run(suite)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    skipped = len(result.skipped)
    passed = result.testsRun - failed - skipped
    with open(report, "w", encoding="utf-8") as f:
        json.dump({"passed": passed, "failed": failed, "skipped": skipped}, f)
    return 0 if result.wasSuccessful() else 1


def modules(start_dir: str) -> list:
    names = sorted(p for p in Path(start_dir).glob("test_*.py"))
    return [".".join(p.with_suffix("").parts) for p in names]


def run_module(name: str, report: Path) -> tuple:
    started = time.monotonic()
    done = subprocess.run(
        [sys.executable, __file__, name, str(report)],
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        env={**os.environ, COUNTS: "1"},
    )
    return done.returncode, done.stdout.decode("utf-8", "replace"), time.monotonic() - started


def main() -> int:
    start, report = sys.argv[1], sys.argv[2]
    if os.environ.get(COUNTS) or not os.path.isdir(start):
        return run_here(start, report)
    names = modules(start)
    workers = int(os.environ.get("PELMAR_TEST_JOBS") or max(2, min(4, len(os.sched_getaffinity(0)))))
    parts = Path(report).with_suffix(".parts")
    parts.mkdir(parents=True, exist_ok=True)
    totals = {"passed": 0, "failed": 0, "skipped": 0}
    status = 0
    with ThreadPoolExecutor(max_workers=workers) as pool:
        futures = {name: pool.submit(run_module, name, parts / f"{name}.json") for name in names}
        for name, future in futures.items():
            code, output, seconds = future.result()
            print(f"--- {name} ({seconds:.0f} s)\n{output}", flush=True)
            try:
                counts = json.loads((parts / f"{name}.json").read_text())
            except (OSError, ValueError):
                counts = {"passed": 0, "failed": 1, "skipped": 0}  # a module that died counts as a failure
            for key in totals:
                totals[key] += counts[key]
            status = status or code or (1 if counts["failed"] else 0)
    with open(report, "w", encoding="utf-8") as f:
        json.dump(totals, f)
    return status


if __name__ == "__main__":
    sys.exit(main())
