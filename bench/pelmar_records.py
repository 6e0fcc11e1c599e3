"""Load figures of the server's records: a mixed load of 200 clients for 60 s over every route
family (queue, outputs, editor, storyboard, characters, voices, styles, settings, retouch),
runs interleaved with a plain standard-library server answering the same requests, so the
ratio of the two throughputs says what the server costs on this machine; client time-outs;
the readiness poll's p95. Then the editor list with 100 documents of 200 clips, and a small
edit after a 100 MB project was refused. Loopback only; medians of runs.
BENCH_LOAD_SECONDS and BENCH_LOAD_RUNS shorten the mixed load."""
import http.client
import http.server
import json
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from pelmar_load import LOAD_CLIENTS, LOAD_SECONDS, SMALL_PNG, mixed_load, p95, start_server  # noqa: E402

LOAD_RUNS = int(os.environ.get("BENCH_LOAD_RUNS", 3))
EDITOR_DOCUMENTS = 100
CLIPS = 200
LIST_REQUESTS = 50
EDITS = 20
HUGE_MB = 100


def _document(clips: int) -> dict:
    return {
        "tracks": [{"id": "V1", "kind": "video"}, {"id": "A1", "kind": "audio"}],
        "clips": [
            {"id": f"clip-{i}", "trackId": "V1", "assetId": f"asset-{i}", "startTime": i * 2.5, "duration": 2.5}
            for i in range(clips)
        ],
        "assets": [{"id": f"asset-{i}", "type": "video", "path": f"/media/clip_{i}.mp4"} for i in range(clips)],
    }


class Client:
    def __init__(self, port: int):
        self.port = port
        self.conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)

    def call(self, method: str, path: str, body=None, raw: bytes = None):
        data = raw if raw is not None else json.dumps(body).encode() if body is not None else None
        headers = {"Host": f"127.0.0.1:{self.port}", "X-Ostrelo-Client": "studio"}
        if data is not None:
            headers["Content-Type"] = "application/json"
        try:
            self.conn.request(method, path, body=data, headers=headers)
            resp = self.conn.getresponse()
            return resp.status, resp.read()
        except OSError as err:  # the server may close on a body it refuses before reading it
            self.conn.close()
            self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
            return type(err).__name__, b""

    def json(self, method: str, path: str, body=None):
        status, data = self.call(method, path, body)
        if status != 200:
            raise SystemExit(f"bench: {method} {path} answered {status}: {data[:200]!r}")
        return json.loads(data)

    def close(self):
        self.conn.close()


def seed(port: int) -> dict:
    """A few records of every kind for the mix to read and change."""
    c = Client(port)
    try:
        editor = c.json("POST", "/api/fiskarel/projects", {"name": "Load", "data": _document(20)})["id"]
        story = c.json("POST", "/api/orbek/projects", {"name": "Load", "mode": "manual"})["id"]
        for i in range(5):
            c.json("POST", f"/api/orbek/projects/{story}/shots", {"prompt": f"shot {i}", "insert_after": i})
        for i in range(5):
            c.json("POST", "/api/orbek/characters", {"name": f"Hero {i}", "description": "tall"})
        c.json("POST", "/api/harnoval/voice/save", {"name": "Deep", "type": "design", "voice_description": "low"})
        c.json("GET", "/api/harnoval/voice/speakers")  # makes the preset recordings once, before the load
        return {"editor": editor, "story": story}
    finally:
        c.close()


def records_mix(ids: dict) -> list:
    editor, story = ids["editor"], ids["story"]
    # (weight, method, path, body)
    return [
        (10, "POST", "/api/queue/image", {"prompt": "load", "aspect_ratio": "1:1"}),
        (10, "GET", "/api/queue", None),
        (10, "GET", "/api/app-status", None),
        (6, "GET", "/api/outputs", None),
        (8, "GET", "/api/fiskarel/projects", None),
        (6, "GET", f"/api/fiskarel/projects/{editor}", None),
        (6, "PUT", f"/api/fiskarel/projects/{editor}", {"data": _document(20)}),
        (8, "GET", "/api/orbek/projects", None),
        (6, "GET", f"/api/orbek/projects/{story}", None),
        (4, "POST", "/api/orbek/projects", {"name": "Load", "mode": "ai"}),
        (6, "PUT", f"/api/orbek/shots/{story}/2/prompt", {"prompt": "a new prompt"}),
        (6, "GET", "/api/orbek/characters", None),
        (2, "POST", "/api/orbek/characters", {"name": "Extra", "description": "short"}),
        (4, "GET", "/api/harnoval/voice/speakers", None),
        (4, "GET", "/api/styles", None),
        (2, "PATCH", "/api/styles/default/strength", {"strength": 1.5}),
        (4, "GET", "/api/settings", None),
        (1, "POST", "/api/brisquel/remove-bg", {"image": SMALL_PNG}),
    ]


class _Reference(http.server.BaseHTTPRequestHandler):
    """The plainest server the standard library makes: a small JSON answer to everything."""

    protocol_version = "HTTP/1.1"
    BODY = b'{"ok":true}'

    def _answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(self.BODY)))
        self.end_headers()
        self.wfile.write(self.BODY)

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = _answer

    def log_message(self, *args):
        pass


def reference_run(mix) -> dict:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _Reference)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        return mixed_load(server.server_address[1], os.getpid(), mix)
    finally:
        server.shutdown()
        server.server_close()


def pelmar_run() -> dict:
    tmp = Path(tempfile.mkdtemp(prefix="pelmar-bench-records-"))
    try:
        proc, port = start_server(tmp / "data", step_seconds="0.25")
        try:
            mix = records_mix(seed(port))
            return mixed_load(port, proc.pid, mix), mix
        finally:
            proc.terminate()
            proc.wait(10)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def report_mixed_load() -> None:
    ratios, timeouts, polls, errors = [], [], [], []
    for _ in range(LOAD_RUNS):
        ours, mix = pelmar_run()
        ref = reference_run(mix)
        ratios.append(ours["requests"] / max(1, ref["requests"]))
        timeouts.append(ours["statuses"].get("timeout", 0) + ours["statuses"].get("TimeoutError", 0))
        polls.append(ours["poll_p95_ms"])
        errors.append(ours["errors"])
        print(
            f"  run: pelmar {ours['requests']} requests, reference {ref['requests']}; "
            f"statuses {dict(sorted((str(k), v) for k, v in ours['statuses'].items()))}"
        )
        slow = sorted(ours["path_p95_ms"].items(), key=lambda kv: -kv[1])[:5]
        print("  slowest p95: " + ", ".join(f"{path} {ms:.0f} ms" for path, ms in slow))
    print(
        f"records mix, {LOAD_CLIENTS} clients for {LOAD_SECONDS:.0f} s, median of {LOAD_RUNS} runs: "
        f"throughput {statistics.median(ratios):.2f} of the reference [{', '.join(f'{r:.2f}' for r in ratios)}], "
        f"client time-outs {statistics.median(timeouts):.0f} [{', '.join(map(str, timeouts))}], "
        f"errors {statistics.median(errors):.0f}, /api/app-status p95 {statistics.median(polls):.1f} ms "
        f"[{', '.join(f'{p:.1f}' for p in polls)}]"
    )


def report_editor_list_and_refused_project() -> None:
    tmp = Path(tempfile.mkdtemp(prefix="pelmar-bench-editor-"))
    try:
        proc, port = start_server(tmp / "data")
        c = Client(port)
        try:
            document = _document(CLIPS)
            ids = [
                c.json("POST", "/api/fiskarel/projects", {"name": f"Cut {i}", "data": document})["id"]
                for i in range(EDITOR_DOCUMENTS)
            ]
            times, size = [], 0
            for _ in range(LIST_REQUESTS):
                started = time.perf_counter()
                status, body = c.call("GET", "/api/fiskarel/projects")
                times.append((time.perf_counter() - started) * 1000)
                size = len(body)
            print(
                f"editor list with {EDITOR_DOCUMENTS} documents of {CLIPS} clips: "
                f"p50 {statistics.median(times):.1f} ms, "
                f"p95 {p95(times):.1f} ms, {1000 / statistics.mean(times):.0f} req/s on one connection, "
                f"{size / 1024:.0f} KiB answer"
            )
            huge = b'{"data": {"clips": [], "pad": "' + b"x" * (HUGE_MB * 1024 * 1024) + b'"}}'
            started = time.perf_counter()
            status, body = c.call("PUT", f"/api/fiskarel/projects/{ids[0]}", raw=huge)
            refused_ms = (time.perf_counter() - started) * 1000
            edits = []
            for i in range(EDITS):
                started = time.perf_counter()
                c.json("PUT", f"/api/fiskarel/projects/{ids[i % len(ids)]}", {"name": f"Renamed {i}"})
                edits.append((time.perf_counter() - started) * 1000)
            story = c.json("POST", "/api/orbek/projects", {"name": "Big", "mode": "ai"})["id"]
            synopses = json.dumps({"synopses": [{"id": 1, "text": "x" * (HUGE_MB * 1024 * 1024)}]}).encode()
            s_status, _ = c.call("PUT", f"/api/orbek/projects/{story}", raw=synopses)
            story_edits = []
            for i in range(EDITS):
                started = time.perf_counter()
                c.json("PUT", f"/api/orbek/projects/{story}", {"concept": f"edit {i}"})
                story_edits.append((time.perf_counter() - started) * 1000)
            print(
                f"{HUGE_MB} MB editor project answered {status} in {refused_ms:.0f} ms; small edits after it: "
                f"median {statistics.median(edits):.1f} ms, max {max(edits):.1f} ms. {HUGE_MB} MB synopses answered "
                f"{s_status}; small storyboard edits after: median {statistics.median(story_edits):.1f} ms"
            )
        finally:
            c.close()
            proc.terminate()
            proc.wait(10)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main() -> None:
    print(f"load average at the start: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    report_editor_list_and_refused_project()
    report_mixed_load()


if __name__ == "__main__":
    main()
