"""The server's live answers, each beside a bare standard-library server that answers the same
bytes in a process of its own, the two taking turns run by run: GET /api/queue holding 30
finished jobs (its size, the share of it that is preview pictures, requests per second at 8
connections), and at 500, 5,000 and 20,000 outputs the whole listing GET /api/outputs asked for
as soon as a saved output is announced on the event stream (announcement to the listing's last
byte: the read the page falls back to when an announcement comes without its record), with the
first listing after a start. Loopback only, port 0; medians of interleaved runs; the last line
gives the references and the ratios. BENCH_LIVE_SIZES (comma list) and BENCH_LIVE_RUNS shorten
it."""
import base64
import http.client
import json
import os
import re
import shutil
import socket
import statistics
import sys
import tempfile
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from bare_server import BareServer  # noqa: E402
from gallery_seed import seed  # noqa: E402
from pelmar_load import CONNECTIONS, requests_per_second, start_server  # noqa: E402
from pelmar.media.png import encode_png  # noqa: E402

FINISHED_JOBS = 30
SIZES = [int(s) for s in os.environ.get("BENCH_LIVE_SIZES", "500,5000,20000").split(",")]
RUNS = int(os.environ.get("BENCH_LIVE_RUNS", 5))
SAVE_BODY = json.dumps(
    {"image_b64": base64.b64encode(encode_png(16, 16, bytes(16 * 16 * 3))).decode(), "instruction": "bench"}
)


def _host(port):
    return {"Host": f"127.0.0.1:{port}"}


def _get(port, path):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    try:
        conn.request("GET", path, headers=_host(port))
        resp = conn.getresponse()
        return resp.status, resp.read()
    finally:
        conn.close()


def _post(port, path, body):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    try:
        conn.request("POST", path, body=body, headers=dict(_host(port), **{"Content-Type": "application/json"}))
        resp = conn.getresponse()
        data = resp.read()
        if resp.status != 200:
            raise SystemExit(f"bench: POST {path} answered {resp.status}: {data[:200]!r}")
        return json.loads(data)
    finally:
        conn.close()


class OutputEvents:
    """Follows the event stream and notes when each "output_ready" arrives."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=60)
        self.sock.sendall(f"GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
        self.arrivals = {}
        self.seen = threading.Condition()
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
                for m in re.finditer(rb'"type":"output_ready","data":\{"filename":"([^"]+)"', buf):
                    with self.seen:
                        self.arrivals.setdefault(m.group(1).decode(), now)
                        self.seen.notify_all()
                buf = buf[-512:]
        except OSError:
            return

    def wait(self, name, seconds=30):
        with self.seen:
            if not self.seen.wait_for(lambda: name in self.arrivals, seconds):
                raise SystemExit(f"bench: no output_ready for {name}")
            return self.arrivals[name]

    def close(self):
        self.sock.close()


def queue_figures():
    tmp = Path(tempfile.mkdtemp(prefix="pelmar-bench-live-"))
    try:
        proc, port = start_server(tmp / "data")
        try:
            ids = [
                _post(port, "/api/queue/image", json.dumps({"prompt": f"finished {i}", "aspect_ratio": "1:1"}))["id"]
                for i in range(FINISHED_JOBS)
            ]
            deadline = time.monotonic() + 120
            while True:
                items = json.loads(_get(port, "/api/queue")[1])["items"]
                if sum(1 for i in items if i["id"] in ids and i["status"] == "complete") == FINISHED_JOBS:
                    break
                if time.monotonic() > deadline:
                    raise SystemExit("bench: the jobs did not finish")
                time.sleep(0.2)
            body = _get(port, "/api/queue")[1]
            previews = sum(len((i.get("progress") or {}).get("preview_b64") or "") for i in json.loads(body)["items"])
            bare = BareServer(body)
            bare_port = bare.port
            requests_per_second(port, "/api/queue")  # warm-up runs
            requests_per_second(bare_port, "/api/queue")
            rates, references = [], []
            for _ in range(RUNS):
                rates.append(requests_per_second(port, "/api/queue"))
                references.append(requests_per_second(bare_port, "/api/queue"))
            bare.close()
        finally:
            proc.terminate()
            proc.wait(10)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print(
        f"GET /api/queue with {FINISHED_JOBS} finished jobs: {len(body) / 1024:.1f} KB, of it previews "
        f"{previews / 1024:.1f} KB; median {statistics.median(rates):.0f} req/s "
        f"(runs: {', '.join(f'{r:.0f}' for r in rates)}; {CONNECTIONS} connections); "
        f"the bare server {statistics.median(references):.0f} req/s"
    )
    return statistics.median(rates), statistics.median(references)


def first_listing(port, count):
    started = time.perf_counter()
    status, body = _get(port, "/api/outputs")
    elapsed = time.perf_counter() - started
    if status != 200 or len(json.loads(body)["outputs"]) < count:
        raise SystemExit("bench: the first listing is incomplete")
    return elapsed


def refresh_figures(count):
    tmp = Path(tempfile.mkdtemp(prefix="pelmar-bench-live-"))
    try:
        seed(tmp / "data", count)
        proc, port = start_server(tmp / "data")
        try:
            cold = first_listing(port, count)
            events = OutputEvents(port)
            time.sleep(0.5)
            times, references = [], []
            for _ in range(RUNS):
                name = _post(port, "/api/brisquel/save", SAVE_BODY)["filename"]
                arrived = events.wait(name)
                # What the page does on the event: ask for the list again, at once.
                status, body = _get(port, "/api/outputs")
                done = time.perf_counter()
                if status != 200 or json.loads(body)["outputs"][0]["filename"] != name:
                    raise SystemExit("bench: the refreshed list lacks the new output")
                times.append((done - arrived) * 1000)
                # The same bytes from a bare server, asked for the same way.
                bare = BareServer(body)
                started = time.perf_counter()
                _get(bare.port, "/api/outputs")
                references.append((time.perf_counter() - started) * 1000)
                bare.close()
                time.sleep(0.2)
            events.close()
        finally:
            proc.terminate()
            proc.wait(10)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print(
        f"whole listing after an announcement at {count:>6,} outputs: median {statistics.median(times):7.1f} ms "
        f"(runs: {', '.join(f'{t:.1f}' for t in times)}; list {len(body) / 1e6:.2f} MB); "
        f"the bare server {statistics.median(references):.1f} ms"
    )
    print(f"  first listing after a start {cold * 1000:.0f} ms ({cold * 1e6 / count:.1f} us per output)")
    return statistics.median(times), statistics.median(references)


def main():
    rate, rate_reference = queue_figures()
    listings = [(count, *refresh_figures(count)) for count in SIZES]
    print(
        f"pelmar_live against a bare server answering the same bytes ({RUNS} interleaved runs, medians): "
        f"GET /api/queue {rate:.0f} vs {rate_reference:.0f} req/s, ratio {rate / rate_reference:.2f}x; "
        "listing after an announcement "
        + ", ".join(f"at {n:,} {ms:.1f} vs {ref:.1f} ms, ratio {ms / ref:.2f}x" for n, ms, ref in listings)
    )


if __name__ == "__main__":
    main()
