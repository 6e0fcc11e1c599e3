"""Load figures of the generation server: requests per second for GET /api/queue, GET
/api/outputs and one output file with 1,000 outputs on disk, the time of the first listing
after a start (every record read and checked), and the latency from a job's status change to
its event at 50 connected clients. Loopback only; every loop is bounded; medians of runs."""
import http.client
import json
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT))

from pelmar.media.picture import picture_png  # noqa: E402
from pelmar.store.files import atomic_write_json  # noqa: E402

RUNS = 5
REQUESTS = 1000        # per run, spread over the worker connections
CONNECTIONS = 8
CLIENTS = 50
JOBS = 20


def seed_outputs(out_dir: Path, count: int) -> None:
    out_dir.mkdir(parents=True)
    png = picture_png("bench", 1, 32, 32)
    for i in range(count):
        name = f"img_bench_{i:05d}.png"
        (out_dir / name).write_bytes(png)
        atomic_write_json(out_dir / ".meta" / f"{name}.json", {
            "filename": name, "type": "image", "mode": "image", "prompt": f"bench picture {i}",
            "style": "default", "aspect_ratio": "1:1", "character_ids": [], "created": 1_700_000_000 + i})


def start_server(data: Path):
    log = open(data.parent / "server.log", "w+b")
    env = dict(os.environ, PELMAR_DATA_DIR=str(data), PELMAR_WARMUP_SECONDS="0", PELMAR_STEP_SECONDS="0.01")
    proc = subprocess.Popen([sys.executable, "-m", "pelmar.server", "--port", "0"], cwd=ROOT, env=env,
                            stdout=subprocess.DEVNULL, stderr=log)
    deadline = time.monotonic() + 20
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
        conn.request("POST", "/api/queue/image", body=body,
                     headers={"Host": f"127.0.0.1:{port}", "Content-Type": "application/json"})
        job = json.loads(conn.getresponse().read())["id"]
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and not all(job in l.arrivals for l in listeners):
            time.sleep(0.001)
        latencies += [(l.arrivals[job] - sent) * 1000 for l in listeners if job in l.arrivals]
        time.sleep(0.05)
    conn.close()
    for l in listeners:
        l.sock.close()
    return latencies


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
        print(f"first GET /api/outputs after a start: median {statistics.median(firsts):.1f} ms "
              f"(runs: {', '.join(f'{r:.1f}' for r in firsts)}; 1,000 records)")
        proc, port = start_server(tmp / "data")
        try:
            time.sleep(2.5)  # the listing trusts folder times only once they are a little old
            for path in ("/api/queue", "/api/outputs", "/api/outputs/img_bench_00000.png"):
                requests_per_second(port, path)  # warm-up run
                runs = [requests_per_second(port, path) for _ in range(RUNS)]
                print(f"GET {path:<12} median {statistics.median(runs):8.0f} req/s "
                      f"(runs: {', '.join(f'{r:.0f}' for r in runs)}; {CONNECTIONS} connections)")
            medians = []
            for _ in range(RUNS):
                lat = sorted(event_latencies(port))
                medians.append(statistics.median(lat))
                p95 = lat[int(len(lat) * 0.95) - 1]
            print(f"event latency at {CLIENTS} clients: median {statistics.median(medians):.2f} ms "
                  f"(run medians: {', '.join(f'{m:.2f}' for m in medians)}; last run p95 {p95:.2f} ms)")
        finally:
            proc.terminate()
            proc.wait(10)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
