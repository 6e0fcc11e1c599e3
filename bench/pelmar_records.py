"""Load figures of the server's records: a mixed load of 200 clients (spread over a few
processes) over the studio's reads and writes (readiness, queue, outputs list and files,
settings, styles, editor and storyboard lists and documents, characters, voices, the page and
its scripts, small edits, image jobs, background removal), in runs interleaved with a plain
ThreadingHTTPServer in a process of its own answering the very bytes pelmar answered for each
request, so the ratio of the two throughputs says what pelmar costs on this machine; client
time-outs; the p95 of the readiness poll and of the page's files. A busy 503 with its reason is
a valid answer under load, not an error: such answers are counted and shown apart, and left out
of pelmar's side of the ratio (the reference answers each request in full). Then the editor list with
100 documents of 200 clips, and a small edit after a 100 MB project was refused. Loopback only;
medians of runs. BENCH_RECORDS_SECONDS (8) and BENCH_RECORDS_RUNS (5) set each run's length
and the number of interleaved pairs: by default 40 s of load on each side."""
import http.client
import http.server
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from pelmar_load import LOAD_CLIENTS, ROOT, SMALL_PNG, answers_of, mixed_load, p95, start_server  # noqa: E402

LOAD_SECONDS = float(os.environ.get("BENCH_RECORDS_SECONDS", 8))
LOAD_RUNS = int(os.environ.get("BENCH_RECORDS_RUNS", 5))
LOAD_PROCESSES = 4
EDITOR_DOCUMENTS = 100
CLIPS = 200
LIST_REQUESTS = 50
EDITS = 20
HUGE_MB = 100
# The page's own files, as the goal names them.
PAGE_FILES = re.compile(r"^/($|assets/)")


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


def _finished_output(c: Client, job: str) -> str:
    """The address of the finished picture the image job `job` makes."""
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        item = next(i for i in c.json("GET", "/api/queue")["items"] if i["id"] == job)
        if item["status"] == "complete":
            return item["image_url"]
        time.sleep(0.2)
    raise SystemExit("bench: the seed picture did not finish")


def _page_files() -> list:
    """The page and the script and style sheet it names first."""
    index = (ROOT / "frontend" / "dist" / "index.html").read_text()
    return ["/"] + re.findall(r'(?:src|href)="(/assets/[^"]+)"', index)


def seed(port: int) -> dict:
    """A few records of every kind for the mix to read and change."""
    c = Client(port)
    try:
        # The picture's job runs while the rest is written.
        job = c.json("POST", "/api/queue/image", {"prompt": "seed", "aspect_ratio": "1:1"})["id"]
        editor = c.json("POST", "/api/fiskarel/projects", {"name": "Load", "data": _document(20)})["id"]
        story = c.json("POST", "/api/orbek/projects", {"name": "Load", "mode": "manual"})["id"]
        for i in range(5):
            c.json("POST", f"/api/orbek/projects/{story}/shots", {"prompt": f"shot {i}", "insert_after": i})
        for i in range(5):
            c.json("POST", "/api/orbek/characters", {"name": f"Hero {i}", "description": "tall"})
        c.json("POST", "/api/harnoval/voice/save", {"name": "Deep", "type": "design", "voice_description": "low"})
        c.json("GET", "/api/harnoval/voice/speakers")  # makes the preset recordings once, before the load
        return {"editor": editor, "story": story, "output": _finished_output(c, job)}
    finally:
        c.close()


def records_mix(ids: dict) -> list:
    editor, story = ids["editor"], ids["story"]
    page, *scripts = _page_files()
    # (weight, method, path, body)
    return [
        (10, "GET", "/api/app-status", None),
        (10, "GET", "/api/queue", None),
        (6, "GET", "/api/outputs", None),
        (6, "GET", ids["output"], None),
        (4, "GET", "/api/settings", None),
        (4, "GET", "/api/styles", None),
        (8, "GET", "/api/fiskarel/projects", None),
        (6, "GET", f"/api/fiskarel/projects/{editor}", None),
        (8, "GET", "/api/orbek/projects", None),
        (6, "GET", f"/api/orbek/projects/{story}", None),
        (6, "GET", "/api/orbek/characters", None),
        (4, "GET", "/api/harnoval/voice/speakers", None),
        (4, "GET", page, None),
        *((6 // len(scripts) or 1, "GET", script, None) for script in scripts),
        (6, "PUT", f"/api/fiskarel/projects/{editor}", {"data": _document(20)}),
        (6, "PUT", f"/api/orbek/shots/{story}/2/prompt", {"prompt": "a new prompt"}),
        (2, "PATCH", "/api/styles/default/strength", {"strength": 1.5}),
        (6, "POST", "/api/queue/image", {"prompt": "load", "aspect_ratio": "1:1"}),
        (1, "POST", "/api/brisquel/remove-bg", {"image": SMALL_PNG}),
    ]


def record_answers(port: int, mix) -> list:
    """What pelmar answers to each request of the mix: the reference answers the same bytes."""
    c = Client(port)
    answers = []
    try:
        for _, method, path, body in mix:
            data = json.dumps(body).encode() if body is not None else None
            headers = {"Host": f"127.0.0.1:{port}", "X-Ostrelo-Client": "studio"}
            if data is not None:
                headers["Content-Type"] = "application/json"
            c.conn.request(method, path, body=data, headers=headers)
            resp = c.conn.getresponse()
            answers.append(
                [method, path, resp.status, resp.getheader("Content-Type", ""), resp.read().decode("latin-1")]
            )
    finally:
        c.close()
    return answers


class _Reference(http.server.BaseHTTPRequestHandler):
    """The plainest server the standard library makes, answering each request with the bytes
    pelmar answered to it."""

    protocol_version = "HTTP/1.1"
    answers: dict = {}

    def _answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        status, content_type, body = self.answers[(self.command, self.path)]
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = _answer

    def log_message(self, *args):
        pass


class _ReferenceServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128  # as pelmar's: 200 clients connect at once


def serve_reference(answers_file: str) -> None:
    """The reference server's own process: listens on a free port and says which."""
    rows = json.loads(Path(answers_file).read_text())
    _Reference.answers = {(m, p): (s, t, b.encode("latin-1")) for m, p, s, t, b in rows}
    server = _ReferenceServer(("127.0.0.1", 0), _Reference)
    print(f"listening on {server.server_address[1]}", flush=True)
    server.serve_forever()


def reference_run(mix, answers: list) -> dict:
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump(answers, f)
    try:
        proc = subprocess.Popen([sys.executable, __file__, "--reference", f.name], stdout=subprocess.PIPE, text=True)
        try:
            port = int(re.match(r"listening on (\d+)", proc.stdout.readline()).group(1))
            return mixed_load(port, proc.pid, mix, LOAD_SECONDS, LOAD_PROCESSES)
        finally:
            proc.terminate()
            proc.wait(10)
    finally:
        os.unlink(f.name)


def pelmar_run():
    tmp = Path(tempfile.mkdtemp(prefix="pelmar-bench-records-"))
    try:
        proc, port = start_server(tmp / "data", step_seconds="0.25")
        try:
            mix = records_mix(seed(port))
            answers = record_answers(port, mix)
            return mixed_load(port, proc.pid, mix, LOAD_SECONDS, LOAD_PROCESSES), mix, answers
        finally:
            proc.terminate()
            proc.wait(10)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def _page_p95(run: dict) -> float:
    return max(ms for path, ms in run["path_p95_ms"].items() if PAGE_FILES.match(path))


def _timeouts(run: dict) -> int:
    return sum(v for k, v in run["statuses"].items() if k in ("timeout", "TimeoutError"))


def _side(run: dict) -> str:
    """One server's figures in a run: its requests, its CPU and the latencies of the goal."""
    return (
        f"{run['requests']} requests, {run['cpu_share']:.0%} of a core "
        f"({run['cpu_share'] * LOAD_SECONDS * 1000 / max(1, run['requests']):.2f} ms a request), "
        f"time-outs {_timeouts(run)}, busy 503 {run['busy_503']}, "
        f"/api/app-status p95 {run['path_p95_ms']['/api/app-status']:.0f} ms, "
        f"page files p95 {_page_p95(run):.0f} ms"
    )


def _listed(values, fmt="{:.0f}") -> str:
    return ", ".join(fmt.format(v) for v in values)


def report_mixed_load() -> None:
    ratios, timeouts, polls, status_p95, page_p95, errors, busy, pixel = [], [], [], [], [], [], [], []
    served, ref_served = [], []
    for _ in range(LOAD_RUNS):
        ours, mix, answers = pelmar_run()
        ref = reference_run(mix, answers)
        # Only the requests answered in full count: a quick busy answer is no request served.
        ratios.append((ours["requests"] - ours["busy_503"]) / max(1, ref["requests"]))
        busy.append(ours["busy_503"])
        served.append((ours["requests"] - ours["busy_503"]) / LOAD_SECONDS)
        ref_served.append(ref["requests"] / LOAD_SECONDS)
        timeouts.append(_timeouts(ours))
        polls.append(ours["poll_p95_ms"])
        status_p95.append(ours["path_p95_ms"]["/api/app-status"])
        page_p95.append(_page_p95(ours))
        errors.append(ours["errors"])
        pixel.append(ours["path_p95_ms"].get("/api/brisquel/remove-bg", float("nan")))
        print(f"  run: pelmar {_side(ours)}; reference {_side(ref)}")
        print(
            f"  pelmar's answers {dict(sorted((str(k), v) for k, v in ours['statuses'].items()))}; "
            f"background removal {answers_of(ours, '/api/brisquel/remove-bg')}"
        )
        slow = sorted(ours["path_p95_ms"].items(), key=lambda kv: -kv[1])[:5]
        print("  slowest p95: " + ", ".join(f"{path} {ms:.0f} ms" for path, ms in slow))
    print(
        f"records mix, {LOAD_CLIENTS} clients, {LOAD_RUNS} interleaved runs of {LOAD_SECONDS:.0f} s a side, "
        f"medians: client time-outs {statistics.median(timeouts):.0f} [{_listed(timeouts)}], "
        f"errors {statistics.median(errors):.0f} [{_listed(errors)}], busy 503 with a reason "
        f"{statistics.median(busy):.0f} [{_listed(busy)}], /api/app-status p95 "
        f"{statistics.median(status_p95):.1f} ms [{_listed(status_p95, '{:.1f}')}] (readiness poll "
        f"{statistics.median(polls):.1f} ms), the page's files p95 {statistics.median(page_p95):.1f} ms "
        f"[{_listed(page_p95, '{:.1f}')}], background removal p95 {statistics.median(pixel):.0f} ms "
        f"[{_listed(pixel)}]"
    )
    print(
        f"records mix throughput: pelmar {statistics.median(served):.0f} answers/s, the reference in its own "
        f"process {statistics.median(ref_served):.0f} answers/s: {statistics.median(ratios):.2f}x "
        f"[{_listed(ratios, '{:.2f}')}] (answers but busy 503s; goal >= 0.5x)"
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
    if sys.argv[1:2] == ["--reference"]:
        serve_reference(sys.argv[2])
    else:
        main()
