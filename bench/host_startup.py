"""Benchmark: from launch to the landing page drawn, the desktop host with its own pelmar against
a bare GTK 3 + WebKitGTK window (bench/bare_window.cpp) that opens the same page once the port
listens, with pelmar started beside it. Both run the stand-in's default warm-up, on a fresh data
folder each, interleaved (the order alternates); the landing's first frame is noted by the same
document-start script in both (bench/landing_painted.js). Prints medians, the host's resident
memory, and last the host, the reference and their ratio.
    xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/host_startup.py \\
        build/tests/host/ostrelo_probe build/bench/ostrelo_bare_window [runs]
Runs: the third argument, else HOST_STARTUP_RUNS, else 5.
"""
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from host_studio import make_studio, studio_env

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PELMAR = os.path.join(ROOT, "pelmar")
START_SCRIPT = os.path.join(HERE, "landing_painted.js")
WAIT_SCRIPT = os.path.join(HERE, "landing_wait.js")
PORT = 8000
TIMEOUT_S = 60


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status", encoding="utf-8") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return 0


def wait_port_free():
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", PORT)) != 0:
                return
        time.sleep(0.05)
    raise RuntimeError("port 8000 stayed taken after a run")


def stop(proc):
    if proc.poll() is None:
        os.killpg(proc.pid, signal.SIGKILL)
    proc.wait(timeout=20)


def launch(argv, env, cwd=None, stdout=subprocess.DEVNULL):
    """Starts `argv` in a session of its own (so `stop` takes what it starts), silent."""
    return subprocess.Popen(
        argv,
        cwd=cwd,
        env=env,
        stdin=subprocess.DEVNULL,
        stdout=stdout,
        stderr=subprocess.DEVNULL,
        start_new_session=True,
    )


def host_run(tmp, env, probe):
    binary = make_studio(tmp, probe, PELMAR, link=True)
    # The project's own interpreter, the one the reference runs (not a launcher found in PATH).
    os.makedirs(os.path.join(tmp, "studio", ".venv", "bin"))
    os.symlink(sys.executable, os.path.join(tmp, "studio", ".venv", "bin", "python"))
    report = os.path.join(tmp, "report.jsonl")
    env = {
        **env,
        "OSTRELO_PROBE_REPORT": report,
        "OSTRELO_PROBE_START_SCRIPT": START_SCRIPT,
        "OSTRELO_PROBE_SCRIPT": WAIT_SCRIPT,
    }
    started = time.time() * 1000
    proc = launch([binary], env)
    try:
        deadline = time.monotonic() + TIMEOUT_S
        while time.monotonic() < deadline:
            time.sleep(0.05)
            try:
                with open(report, encoding="utf-8") as f:
                    events = [json.loads(line) for line in f if line.strip()]
            except FileNotFoundError:
                continue
            painted = next((e["answer"] for e in events if e["event"] == "script" and e.get("answer")), None)
            if painted:
                return painted[0] - started, painted[1] - started, rss_kib(proc.pid)
        raise RuntimeError(f"the host showed no landing within {TIMEOUT_S} s")
    finally:
        os.kill(proc.pid, signal.SIGUSR1)  # closes as the user does, which stops its server
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            pass
        stop(proc)


def reference_run(tmp, env, bare):
    started = time.time() * 1000
    server = launch([sys.executable, "-m", "pelmar.server", "--verbose"], env, cwd=ROOT)
    window = launch([bare, f"http://localhost:{PORT}/", str(PORT), START_SCRIPT], env, stdout=subprocess.PIPE)
    try:
        out, _ = window.communicate(timeout=TIMEOUT_S)
        painted, navigated = map(float, out.decode().split()[:2])
        return painted - started, navigated - started, None
    finally:
        stop(window)
        stop(server)


def one_run(kind, probe, bare):
    tmp = tempfile.mkdtemp(prefix="ostrelo-start-bench-")
    try:
        os.makedirs(os.path.join(tmp, "pelmar-data"))
        env = studio_env(tmp, {"PELMAR_DATA_DIR": os.path.join(tmp, "pelmar-data"), "LANGUAGE": "en"})
        return host_run(tmp, env, probe) if kind == "host" else reference_run(tmp, env, bare)
    finally:
        wait_port_free()
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    probe, bare = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else int(os.environ.get("HOST_STARTUP_RUNS", 5))
    times = {"host": [], "reference": []}
    navigations = {"host": [], "reference": []}
    memory = []
    for run in range(runs):
        for kind in ("host", "reference") if run % 2 == 0 else ("reference", "host"):
            ms, navigated, rss = one_run(kind, probe, bare)
            times[kind].append(ms)
            navigations[kind].append(navigated)
            if rss:
                memory.append(rss)
    host, ref = statistics.median(times["host"]), statistics.median(times["reference"])
    print(f"host runs (ms): {', '.join(f'{t:.0f}' for t in times['host'])}")
    print(f"reference runs (ms): {', '.join(f'{t:.0f}' for t in times['reference'])}")
    for kind in times:
        print(f"{kind}: the server's page began loading at median {statistics.median(navigations[kind]):.0f} ms")
    print(f"host resident memory at the landing: median {statistics.median(memory) / 1024:.1f} MiB")
    print(
        f"launch to the landing drawn: host with its pelmar median {host:.0f} ms; bare GTK 3 + WebKitGTK "
        f"window on the same page once the port listens median {ref:.0f} ms; ratio {host / ref:.2f}x "
        f"over {runs} interleaved runs each"
    )


if __name__ == "__main__":
    main()
