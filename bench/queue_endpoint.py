"""GET /api/queue under concurrency against a bare standard-library server answering the same
bytes in a process of its own: requests per second at 8 and 64 keep-alive connections, the two servers interleaved
run by run (the machine is shared), medians of the ratio, and pelmar's p99. Loopback only."""
import http.client
import json
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from bare_server import BareServer  # noqa: E402
from pelmar_load import start_server  # noqa: E402

RUNS = int(os.environ.get("BENCH_QUEUE_RUNS", 5))
REQUESTS_PER_CONNECTION = int(os.environ.get("BENCH_QUEUE_REQUESTS", 60))
JOBS = 30


def load(port: int, connections: int):
    """Requests per second and the p99 latency in ms over `connections` keep-alive clients."""
    latencies = []
    lock = threading.Lock()
    start = threading.Barrier(connections + 1)

    def client():
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        mine = []
        start.wait()
        for _ in range(REQUESTS_PER_CONNECTION):
            t0 = time.perf_counter()
            conn.request("GET", "/api/queue", headers={"Host": f"127.0.0.1:{port}"})
            resp = conn.getresponse()
            resp.read()
            if resp.status != 200:
                raise SystemExit(f"bench: GET /api/queue answered {resp.status}")
            mine.append(time.perf_counter() - t0)
        conn.close()
        with lock:
            latencies.extend(mine)

    threads = [threading.Thread(target=client) for _ in range(connections)]
    for t in threads:
        t.start()
    start.wait()
    t0 = time.perf_counter()
    for t in threads:
        t.join(300)
    elapsed = time.perf_counter() - t0
    latencies.sort()
    return len(latencies) / elapsed, latencies[int(len(latencies) * 0.99) - 1] * 1000


def main():
    tmp = Path(tempfile.mkdtemp(prefix="pelmar-queue-bench-"))
    proc, port = start_server(tmp / "data", step_seconds="0")
    try:
        for i in range(JOBS):
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
            body = json.dumps({"prompt": f"finished {i}", "aspect_ratio": "1:1"})
            conn.request(
                "POST",
                "/api/queue/image",
                body=body,
                headers={"Host": f"127.0.0.1:{port}", "Content-Type": "application/json"},
            )
            conn.getresponse().read()
            conn.close()
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
            conn.request("GET", "/api/queue", headers={"Host": f"127.0.0.1:{port}"})
            listed = conn.getresponse().read()
            conn.close()
            if all(item["status"] == "complete" for item in json.loads(listed)["items"]):
                break
            time.sleep(0.2)
        bare = BareServer(listed)
        print(
            f"queue endpoint: {JOBS} finished jobs, {len(listed):,} bytes; {RUNS} interleaved runs; "
            f"load {os.getloadavg()[0]:.1f}"
        )
        for connections in (8, 64):
            ratios, ours, references, p99s = [], [], [], []
            for _ in range(RUNS):
                rate, p99 = load(port, connections)
                reference, _ = load(bare.port, connections)
                ratios.append(rate / reference)
                ours.append(rate)
                references.append(reference)
                p99s.append(p99)
            print(
                f"  {connections} connections: {statistics.median(ours):.0f} req/s, "
                f"p99 {statistics.median(p99s):.0f} ms; the bare server {statistics.median(references):.0f} req/s; "
                "ratio to the bare server median "
                f"{statistics.median(ratios):.2f}x (runs: {', '.join(f'{r:.2f}' for r in ratios)})"
            )
        bare.close()
    finally:
        proc.terminate()
        proc.wait(10)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
