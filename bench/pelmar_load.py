"""Load figures of the generation server: requests per second for GET /api/queue, GET
/api/outputs and one output file with 1,000 outputs on disk, the time of the first listing
after a start (every record read and checked), the latency from a job's status change to its
event at 50 connected clients, and a mixed load of 200 clients for 12 s (errors, p95, the
readiness poll, waiting jobs, ffmpeg children, memory before and after). Loopback only; every
loop is bounded; medians of runs. The requests per second take turns with a bare server
answering the same bytes, and the last line sets them against it. BENCH_LOAD_SECONDS and
BENCH_LOAD_RUNS shorten the mixed load."""
import base64
import http.client
import json
import multiprocessing
import os
import random
import re
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT))

from bare_server import BareServer  # noqa: E402
from pelmar.media.picture import picture_png  # noqa: E402
from pelmar.store.files import atomic_write_json  # noqa: E402

RUNS = 5
REQUESTS = 1000  # per run, spread over the worker connections
CONNECTIONS = 8
CLIENTS = 50
JOBS = 20
LOAD_CLIENTS = 200
LOAD_SECONDS = float(os.environ.get("BENCH_LOAD_SECONDS", 12))
LOAD_RUNS = int(os.environ.get("BENCH_LOAD_RUNS", 3))


def seed_outputs(out_dir: Path, count: int) -> None:
    out_dir.mkdir(parents=True)
    png = picture_png("bench", 1, 32, 32)
    for i in range(count):
        name = f"img_bench_{i:05d}.png"
        (out_dir / name).write_bytes(png)
        atomic_write_json(
            out_dir / ".meta" / f"{name}.json",
            {
                "filename": name,
                "type": "image",
                "mode": "image",
                "prompt": f"bench picture {i}",
                "style": "default",
                "aspect_ratio": "1:1",
                "character_ids": [],
                "created": 1_700_000_000 + i,
            },
        )


def start_server(data: Path, step_seconds: str = "0.01", **more):
    """A pelmar of its own on a free port, with `more` in its environment: (process, port)."""
    log = open(data.parent / "server.log", "w+b")
    env = dict(
        os.environ, PELMAR_DATA_DIR=str(data), PELMAR_WARMUP_SECONDS="0", PELMAR_STEP_SECONDS=step_seconds, **more
    )
    proc = subprocess.Popen(
        [sys.executable, "-m", "pelmar.server", "--port", "0"], cwd=ROOT, env=env, stdout=subprocess.DEVNULL, stderr=log
    )
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        log.seek(0)
        m = re.search(rb"listening on http://127\.0\.0\.1:(\d+)", log.read())
        if m:
            return proc, int(m.group(1))
        time.sleep(0.05)
    proc.kill()
    raise SystemExit("bench: the server did not start")


def requests_per_second(port: int, path: str) -> float:
    per_conn = REQUESTS // CONNECTIONS
    errors = []

    def worker():
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        try:
            for _ in range(per_conn):
                conn.request("GET", path, headers={"Host": f"127.0.0.1:{port}"})
                resp = conn.getresponse()
                resp.read()
                if resp.status != 200:
                    errors.append(resp.status)
        finally:
            conn.close()

    threads = [threading.Thread(target=worker) for _ in range(CONNECTIONS)]
    started = time.perf_counter()
    for t in threads:
        t.start()
    for t in threads:
        t.join(120)
    elapsed = time.perf_counter() - started
    if errors:
        raise SystemExit(f"bench: {len(errors)} failed requests on {path}")
    return per_conn * CONNECTIONS / elapsed


class Listener:
    def __init__(self, port: int):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        self.sock.sendall(f"GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
        self.arrivals = {}
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buf = b""
        try:
            while True:
                chunk = self.sock.recv(65536)
                if not chunk:
                    return
                now = time.perf_counter()
                buf += chunk
                for m in re.finditer(rb'"id":"(job_[0-9a-f]+)","mode":"image","status":"pending"', buf):
                    self.arrivals.setdefault(m.group(1).decode(), now)
                buf = buf[-512:]
        except OSError:
            return


def event_latencies(port: int):
    listeners = [Listener(port) for _ in range(CLIENTS)]
    time.sleep(0.5)
    latencies = []
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    for _ in range(JOBS):
        body = json.dumps({"prompt": "latency", "aspect_ratio": "1:1"})
        sent = time.perf_counter()
        conn.request(
            "POST",
            "/api/queue/image",
            body=body,
            headers={"Host": f"127.0.0.1:{port}", "Content-Type": "application/json"},
        )
        job = json.loads(conn.getresponse().read())["id"]
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and not all(job in each.arrivals for each in listeners):
            time.sleep(0.001)
        latencies += [(each.arrivals[job] - sent) * 1000 for each in listeners if job in each.arrivals]
        time.sleep(0.05)
    conn.close()
    for each in listeners:
        each.sock.close()
    return latencies


# --- mixed load: what 200 busy pages and a hostile one send ------------------------------------


def _png_claiming(width: int, height: int) -> bytes:
    """A hundred bytes whose header claims a picture of width x height."""

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(b""))
        + chunk(b"IEND", b"")
    )


SMALL_PNG = base64.b64encode(picture_png("load", 2, 64, 48)).decode("ascii")
BOMB_PNG = base64.b64encode(_png_claiming(30000, 30000)).decode("ascii")
# (weight, method, path, body)
MIX = [
    (30, "POST", "/api/queue/image", {"prompt": "load", "aspect_ratio": "1:1"}),
    (20, "GET", "/api/queue", None),
    (15, "GET", "/api/app-status", None),
    (10, "GET", "/api/outputs", None),
    (8, "POST", "/api/brisquel/smart-select", {"image_b64": SMALL_PNG, "points": [[8, 8]], "point_labels": [1]}),
    (5, "POST", "/api/brisquel/smart-select", {"image_b64": BOMB_PNG, "points": [[8, 8]], "point_labels": [1]}),
    (5, "POST", "/api/brisquel/remove-bg", {"image": SMALL_PNG}),
    (7, "GET", "/api/harnoval/voice/speakers", None),
]


def rss_mb(pid: int) -> float:
    with open(f"/proc/{pid}/status") as f:
        kb = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
    return kb / 1024


def cpu_seconds(pid: int) -> float:
    """User and system time the process has used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def children(pid: int) -> int:
    count = 0
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                        count += 1
            except (OSError, ValueError, IndexError):
                pass
    return count


def p95(values):
    values = sorted(values)
    return values[max(0, int(len(values) * 0.95) - 1)] if values else float("nan")


# A busy answer with its reason is a valid answer under load: counted apart from the errors.
BUSY = 503
BUSY_WITHOUT_REASON = "503 without a reason"


def _gives_a_reason(body: bytes) -> bool:
    try:
        detail = json.loads(body).get("detail")
    except (ValueError, AttributeError):
        return False
    return isinstance(detail, str) and bool(detail.strip())


def _clients(port: int, choices, stop_at: float, seeds) -> tuple:
    """One process's share of the clients: (latency ms, path) of each request, and statuses."""
    # As the page's client: the side-effect reads in the mix answer only its header.
    host = {"Host": f"127.0.0.1:{port}", "X-Ostrelo-Client": "studio"}
    lock = threading.Lock()
    latencies, statuses = [], {}

    def client(seed):
        rng = random.Random(seed)
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        mine, mine_status = [], {}
        try:
            while time.monotonic() < stop_at:
                method, path, body = rng.choice(choices)
                data = json.dumps(body).encode() if body is not None else None
                headers = dict(host, **({"Content-Type": "application/json"} if data else {}))
                started = time.perf_counter()
                try:
                    conn.request(method, path, body=data, headers=headers)
                    resp = conn.getresponse()
                    answer = resp.read()
                    status = resp.status
                    if status == BUSY and not _gives_a_reason(answer):
                        status = BUSY_WITHOUT_REASON
                except (OSError, http.client.HTTPException) as err:
                    status = type(err).__name__
                    conn.close()
                    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
                mine.append(((time.perf_counter() - started) * 1000, path, status))
                key = (path, status)
                mine_status[key] = mine_status.get(key, 0) + 1
        finally:
            conn.close()
            with lock:
                latencies.extend(mine)
                for k, v in mine_status.items():
                    statuses[k] = statuses.get(k, 0) + v

    threads = [threading.Thread(target=client, args=(seed,), daemon=True) for seed in seeds]
    for t in threads:
        t.start()
    for t in threads:
        t.join(stop_at - time.monotonic() + 60)
    return latencies, statuses


def _clients_in_processes(port: int, choices, stop_at: float, processes: int) -> tuple:
    """The clients spread over a few processes, so the load generator's own interpreter lock
    is not what bounds the figures."""
    seeds = list(range(LOAD_CLIENTS))
    shares = [seeds[i::processes] for i in range(processes)]
    with multiprocessing.get_context("fork").Pool(processes) as pool:
        results = pool.starmap(_clients, [(port, choices, stop_at, share) for share in shares])
    latencies, statuses = [], {}
    for mine, mine_status in results:
        latencies.extend(mine)
        for k, v in mine_status.items():
            statuses[k] = statuses.get(k, 0) + v
    return latencies, statuses


def mixed_load(port: int, pid: int, mix=MIX, seconds: float = LOAD_SECONDS, processes: int = 1) -> dict:
    host = {"Host": f"127.0.0.1:{port}", "X-Ostrelo-Client": "studio"}
    poll_latencies, failures = [], []
    most_children = [0]
    choices = [row[1:] for row in mix for _ in range(row[0])]
    # The page's readiness poll: one request a second on a connection it already holds.
    poll_conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    poll_conn.request("GET", "/api/app-status", headers=host)
    poll_conn.getresponse().read()
    stop_at = time.monotonic() + seconds

    def readiness_poll():
        conn = poll_conn
        while time.monotonic() < stop_at:
            started = time.perf_counter()
            try:
                conn.request("GET", "/api/app-status", headers=host)
                resp = conn.getresponse()
                resp.read()
                if resp.status != 200:
                    failures.append(resp.status)
            except (OSError, http.client.HTTPException) as err:
                failures.append(type(err).__name__)
                conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
            poll_latencies.append((time.perf_counter() - started) * 1000)
            most_children[0] = max(most_children[0], children(pid))
            time.sleep(1)
        conn.close()

    rss_before = rss_mb(pid)
    cpu_before = cpu_seconds(pid)
    poller = threading.Thread(target=readiness_poll, daemon=True)
    poller.start()
    if processes > 1:
        latencies, by_status = _clients_in_processes(port, choices, stop_at, processes)
    else:
        latencies, by_status = _clients(port, choices, stop_at, range(LOAD_CLIENTS))
    poller.join(60)
    cpu_used = cpu_seconds(pid) - cpu_before
    rss_after = rss_mb(pid)
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    conn.request("GET", "/api/queue", headers=host)
    items = json.loads(conn.getresponse().read()).get("items", [])
    conn.close()
    statuses, path_statuses = {}, {}
    for (path, status), count in by_status.items():
        statuses[status] = statuses.get(status, 0) + count
        path_statuses.setdefault(path, {})[status] = count
    errors = sum(v for k, v in statuses.items() if not isinstance(k, int) or (k >= 500 and k != BUSY))
    by_path, by_answer = {}, {}
    for ms, path, status in latencies:
        by_path.setdefault(path, []).append(ms)
        by_answer.setdefault((path, status), []).append(ms)
    return {
        "requests": len(latencies),
        "cpu_share": cpu_used / seconds,  # of one core
        "errors": errors,
        "busy_503": statuses.get(BUSY, 0),
        "refused_429": statuses.get(429, 0),
        "refused_413": statuses.get(413, 0),
        "p95_ms": p95([ms for ms, _, _ in latencies]),
        "path_p95_ms": {path: p95(values) for path, values in by_path.items()},
        "answer_ms": {key: (statistics.median(values), p95(values)) for key, values in by_answer.items()},
        "poll_p95_ms": p95(poll_latencies),
        "poll_max_ms": max(poll_latencies or [float("nan")]),
        "poll_failures": len(failures),
        "pending_at_end": sum(1 for i in items if i["status"] == "pending"),
        "most_children": most_children[0],
        "rss_before_mb": rss_before,
        "rss_after_mb": rss_after,
        "statuses": statuses,
        "path_statuses": path_statuses,
    }


def answers_of(run: dict, path: str) -> str:
    """What one path was answered in a run: each status, how often, its median and p95."""
    answers = sorted(run["path_statuses"].get(path, {}).items(), key=lambda kv: str(kv[0]))
    times = run["answer_ms"]
    return ", ".join(
        f"{count} x {status} (p50 {times[(path, status)][0]:.0f} ms, p95 {times[(path, status)][1]:.0f} ms)"
        for status, count in answers
    )


def report_mixed_load() -> None:
    runs = []
    for _ in range(LOAD_RUNS):
        tmp = Path(tempfile.mkdtemp(prefix="pelmar-bench-load-"))
        try:
            # The real step time of the page's server, so jobs take as long as they would.
            proc, port = start_server(tmp / "data", step_seconds="0.25")
            try:
                time.sleep(1)
                runs.append(mixed_load(port, proc.pid))
            finally:
                proc.terminate()
                proc.wait(10)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)

    def median(key):
        return statistics.median(r[key] for r in runs)

    def each(key, fmt="{:.0f}"):
        return ", ".join(fmt.format(r[key]) for r in runs)

    print(
        f"mixed load, {LOAD_CLIENTS} clients for {LOAD_SECONDS:.0f} s, median of {len(runs)} runs "
        f"(runs in brackets):"
    )
    print(
        f"  requests {median('requests'):.0f} [{each('requests')}], errors (5xx but a busy 503 with its "
        f"reason, or dropped) {median('errors'):.0f} [{each('errors')}], busy 503 {median('busy_503'):.0f} "
        f"[{each('busy_503')}], refused 429 {median('refused_429'):.0f}, "
        f"refused 413 {median('refused_413'):.0f}"
    )
    print(
        f"  p95 of every request {median('p95_ms'):.1f} ms [{each('p95_ms', '{:.1f}')}]; by path: "
        + ", ".join(
            f"{path} {statistics.median(r['path_p95_ms'].get(path, 0) for r in runs):.1f}"
            for path in sorted(runs[0]["path_p95_ms"])
        )
    )
    removal = "/api/brisquel/remove-bg"
    removal_p95 = [r["path_p95_ms"].get(removal, 0) for r in runs]
    removal_answers = [answers_of(r, removal) for r in runs]
    print(
        f"  background removal p95 {statistics.median(removal_p95):.0f} ms "
        f"[{', '.join(f'{ms:.0f}' for ms in removal_p95)}], its answers {'; '.join(map(str, removal_answers))}"
    )
    print(
        f"  readiness poll p95 {median('poll_p95_ms'):.1f} ms, max {median('poll_max_ms'):.1f} ms "
        f"[{each('poll_max_ms', '{:.1f}')}], failures {median('poll_failures'):.0f}"
    )
    print(
        f"  waiting jobs at the end {median('pending_at_end'):.0f} [{each('pending_at_end')}], "
        f"most children at once {median('most_children'):.0f} [{each('most_children')}]"
    )
    print(
        f"  server RSS before {median('rss_before_mb'):.1f} MB, after {median('rss_after_mb'):.1f} MB "
        f"[{each('rss_after_mb', '{:.1f}')}]"
    )


def _body(port: int, path: str) -> bytes:
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        conn.request("GET", path, headers={"Host": f"127.0.0.1:{port}"})
        return conn.getresponse().read()
    finally:
        conn.close()


def first_listing_ms(data: Path) -> float:
    proc, port = start_server(data)
    try:
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        started = time.perf_counter()
        conn.request("GET", "/api/outputs", headers={"Host": f"127.0.0.1:{port}"})
        body = conn.getresponse().read()
        elapsed = (time.perf_counter() - started) * 1000
        conn.close()
        if len(json.loads(body)["outputs"]) != 1000:
            raise SystemExit("bench: the first listing is incomplete")
        return elapsed
    finally:
        proc.terminate()
        proc.wait(10)


def main() -> None:
    tmp = Path(tempfile.mkdtemp(prefix="pelmar-bench-"))
    try:
        seed_outputs(tmp / "data" / "outputs", 1000)
        firsts = [first_listing_ms(tmp / "data") for _ in range(RUNS)]
        print(
            f"first GET /api/outputs after a start: median {statistics.median(firsts):.1f} ms "
            f"(runs: {', '.join(f'{r:.1f}' for r in firsts)}; 1,000 records)"
        )
        proc, port = start_server(tmp / "data")
        try:
            # The listing trusts folder times only once they are a little old.
            changed = max(d.stat().st_mtime for d in (tmp / "data" / "outputs", tmp / "data" / "outputs" / ".meta"))
            time.sleep(max(0.0, changed + 2.5 - time.time()))
            against_bare = []
            for path in ("/api/queue", "/api/outputs", "/api/outputs/img_bench_00000.png"):
                bare = BareServer(_body(port, path))
                requests_per_second(port, path)  # warm-up runs
                requests_per_second(bare.port, path)
                runs, references = [], []
                for _ in range(RUNS):
                    runs.append(requests_per_second(port, path))
                    references.append(requests_per_second(bare.port, path))
                bare.close()
                ours, reference = statistics.median(runs), statistics.median(references)
                print(
                    f"GET {path:<12} median {ours:8.0f} req/s "
                    f"(runs: {', '.join(f'{r:.0f}' for r in runs)}; {CONNECTIONS} connections); "
                    f"the bare server {reference:.0f} req/s"
                )
                against_bare.append(f"{path} {ours:.0f} vs {reference:.0f} req/s, ratio {ours / reference:.2f}x")
            medians = []
            for _ in range(RUNS):
                lat = sorted(event_latencies(port))
                medians.append(statistics.median(lat))
                p95 = lat[int(len(lat) * 0.95) - 1]
            print(
                f"event latency at {CLIENTS} clients: median {statistics.median(medians):.2f} ms "
                f"(run medians: {', '.join(f'{m:.2f}' for m in medians)}; last run p95 {p95:.2f} ms)"
            )
        finally:
            proc.terminate()
            proc.wait(10)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    report_mixed_load()
    print(
        f"GET against a bare server answering the same bytes ({RUNS} interleaved runs, medians): "
        + "; ".join(against_bare)
    )


if __name__ == "__main__":
    main()
