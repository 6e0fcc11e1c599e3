"""Benchmark: from launch to the landing page drawn, the desktop host a user runs
(build/src/ostrelo) with its own pelmar, against a bare GTK 3 + WebKitGTK window
(bench/bare_window.cpp) opened on the same page once pelmar's port listens.

Both runs share one project root: a copy of the server package and of the built page, whose
index page also loads bench/landing_painted.js; that script sends the landing's first frame to
this bench's listener, the same way in both. Each run has a fresh data folder; the runs are
interleaved (the order alternates). Prints medians, the host's resident memory, and last the
host, the reference and their ratio.
    xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/host_startup.py \\
        build/src/ostrelo build/bench/ostrelo_bare_window [runs]
Runs: the third argument, else HOST_STARTUP_RUNS, else 5.
"""
import json
import os
import queue
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from host_studio import studio_env

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PORT = 8000
TIMEOUT_S = 60
PAINTED_SCRIPT = "landing-painted.js"


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status", encoding="utf-8") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return 0


def port_listens():
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", PORT)) == 0


def wait_port_free():
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if not port_listens():
            return
        time.sleep(0.05)
    raise RuntimeError("port 8000 stayed taken after a run")


def launch(argv, env, cwd=None):
    """Starts `argv` in a session of its own (so `stop` takes what it starts), silent."""
    return subprocess.Popen(
        argv,
        cwd=cwd,
        env=env,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        start_new_session=True,
    )


def stop(proc, first=signal.SIGKILL):
    if proc.poll() is None:
        try:
            os.kill(proc.pid, first)
            proc.wait(timeout=20)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            pass
    try:
        os.killpg(proc.pid, signal.SIGKILL)  # whatever it started and left behind
    except ProcessLookupError:
        pass
    proc.wait(timeout=20)


class Listener:
    """Takes the beacons of landing_painted.js: [painted, navigation start], epoch ms."""

    def __init__(self):
        reports = self.reports = queue.Queue()

        class Beacon(BaseHTTPRequestHandler):
            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                reports.put(json.loads(body))
                self.send_response(204)
                self.end_headers()

            def log_message(self, *args):
                pass

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Beacon)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def painted(self):
        try:
            return self.reports.get(timeout=TIMEOUT_S)
        except queue.Empty:
            raise RuntimeError(f"no landing was drawn within {TIMEOUT_S} s") from None

    def drain(self):
        while not self.reports.empty():
            self.reports.get_nowait()


def make_root(tmp, host, listener_port):
    """The project root both runs share: the host, the server package and the built page."""
    root = os.path.join(tmp, "studio")
    os.makedirs(os.path.join(root, "bin"))
    shutil.copy2(host, os.path.join(root, "bin", "ostrelo"))
    shutil.copytree(
        os.path.join(ROOT, "pelmar"),
        os.path.join(root, "pelmar"),
        ignore=shutil.ignore_patterns("tests", "__pycache__"),
    )
    dist = os.path.join(root, "frontend", "dist")
    shutil.copytree(os.path.join(ROOT, "frontend", "dist"), dist)
    shutil.copy2(os.path.join(HERE, "landing_painted.js"), os.path.join(dist, PAINTED_SCRIPT))
    index = os.path.join(dist, "index.html")
    with open(index, encoding="utf-8") as f:
        page = f.read()
    tag = f'<script src="/{PAINTED_SCRIPT}?report={listener_port}"></script>'
    with open(index, "w", encoding="utf-8") as f:
        f.write(page.replace("<head>", "<head>\n    " + tag, 1))
    # The project's own interpreter, the one the reference runs (not a launcher found in PATH).
    os.makedirs(os.path.join(root, ".venv", "bin"))
    os.symlink(sys.executable, os.path.join(root, ".venv", "bin", "python"))
    return root


def host_run(root, env, listener):
    started = time.time() * 1000
    proc = launch([os.path.join(root, "bin", "ostrelo")], env)
    try:
        painted, navigated = listener.painted()
        return painted - started, navigated - started, rss_kib(proc.pid)
    finally:
        stop(proc, signal.SIGTERM)  # closes as a session's end does, which stops its server


def reference_run(root, env, bare, listener):
    started = time.time() * 1000
    server = launch([os.path.join(root, ".venv", "bin", "python"), "-m", "pelmar.server", "--verbose"], env, cwd=root)
    window = None
    try:
        deadline = time.monotonic() + TIMEOUT_S
        while not port_listens():
            if time.monotonic() > deadline:
                raise RuntimeError(f"pelmar did not listen within {TIMEOUT_S} s")
            time.sleep(0.01)
        window = launch([bare, f"http://localhost:{PORT}/", str(PORT)], env)
        painted, navigated = listener.painted()
        return painted - started, navigated - started, None
    finally:
        if window is not None:
            stop(window)
        stop(server)


def one_run(kind, root, bare, listener):
    data = tempfile.mkdtemp(prefix="ostrelo-start-bench-")
    try:
        os.makedirs(os.path.join(data, "pelmar-data"))
        env = studio_env(data, {"PELMAR_DATA_DIR": os.path.join(data, "pelmar-data"), "LANGUAGE": "en"})
        listener.drain()
        if kind == "host":
            return host_run(root, env, listener)
        return reference_run(root, env, bare, listener)
    finally:
        wait_port_free()
        shutil.rmtree(data, ignore_errors=True)


def main():
    host, bare = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else int(os.environ.get("HOST_STARTUP_RUNS", 5))
    listener = Listener()
    tmp = tempfile.mkdtemp(prefix="ostrelo-start-root-")
    times = {"host": [], "reference": []}
    navigations = {"host": [], "reference": []}
    memory = []
    try:
        root = make_root(tmp, host, listener.port)
        for run in range(runs):
            for kind in ("host", "reference") if run % 2 == 0 else ("reference", "host"):
                ms, navigated, rss = one_run(kind, root, bare, listener)
                times[kind].append(ms)
                navigations[kind].append(navigated)
                if rss:
                    memory.append(rss)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    host_ms, ref_ms = statistics.median(times["host"]), statistics.median(times["reference"])
    print(f"host runs (ms): {', '.join(f'{t:.0f}' for t in times['host'])}")
    print(f"reference runs (ms): {', '.join(f'{t:.0f}' for t in times['reference'])}")
    for kind in times:
        print(f"{kind}: the server's page began loading at median {statistics.median(navigations[kind]):.0f} ms")
    print(f"host resident memory at the landing: median {statistics.median(memory) / 1024:.1f} MiB")
    print(
        f"launch to the landing drawn: build/src/ostrelo with its pelmar median {host_ms:.0f} ms; bare GTK 3 + "
        f"WebKitGTK window opened on the same page once the port listens median {ref_ms:.0f} ms; ratio "
        f"{host_ms / ref_ms:.2f}x over {runs} interleaved runs each"
    )


if __name__ == "__main__":
    main()
