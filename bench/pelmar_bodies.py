"""Large bodies and heads through the generation server: the storyboard download of a 300 MiB
project (the first byte, the whole zip, the server's memory while it is sent, the readiness
poll meanwhile) set against one 300 MiB output file sent as it is; a 300 MiB upload's rise of
the server's peak memory; and the server's memory while 250 connections send heads of 6.3 MB
(100 fields of 63 KB, never ended), set against 250 that send a small head and wait. Loopback
only; medians of BENCH_BODIES_RUNS runs (default 5)."""
import http.client
import json
import os
import socket
import statistics
import tempfile
import threading
import time
import uuid
from pathlib import Path

from pelmar_load import start_server  # noqa: E402 (a pelmar of its own, as the load bench starts it)

ROOT = Path(__file__).resolve().parent.parent
RUNS = int(os.environ.get("BENCH_BODIES_RUNS", 5))
MIB = 1024 * 1024
SHOTS = 3
SHOT_MIB = 100
CLIENT = {"X-Ostrelo-Client": "studio"}


def call(port, method, path, body=None):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    headers = dict(CLIENT, **({"Content-Type": "application/json"} if body is not None else {}))
    conn.request(method, path, body=json.dumps(body) if body is not None else None, headers=headers)
    answer = conn.getresponse()
    data = answer.read()
    conn.close()
    if answer.status != 200:
        raise SystemExit(f"bench: {method} {path} answered {answer.status}: {data[:200]}")
    return json.loads(data)


def memory(pid: int, key: str) -> int:
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(key + ":"):
            return int(line.split()[1]) * 1024
    return 0


def project_of_large_shots(port: int, data: Path) -> str:
    """A storyboard project whose shots' pictures are SHOT_MIB each (the files made by jobs,
    then grown in place: the zip stores bytes as they are)."""
    pid = call(port, "POST", "/api/orbek/projects", {"name": "bench", "concept": "c", "mode": "manual"})["id"]
    for n in range(SHOTS):
        call(port, "POST", f"/api/orbek/projects/{pid}/shots", {"prompt": f"shot {n}", "insert_after": n})
    for n in range(1, SHOTS + 1):
        call(port, "POST", f"/api/orbek/shots/{pid}/{n}/regenerate")
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        shots = call(port, "GET", f"/api/orbek/projects/{pid}")["shots"]
        if all(s.get("image_url") for s in shots):
            break
        time.sleep(0.1)
    else:
        raise SystemExit("bench: the shot pictures were not made")
    piece = bytes(range(256)) * 4096
    for shot in shots:
        with open(data / "outputs" / shot["image_url"].rsplit("/", 1)[-1], "wb") as f:
            for _ in range(SHOT_MIB):
                f.write(piece)
    return pid


def timed_get(port: int, path: str, server_pid: int):
    """(first byte s, whole s, bytes, memory rise while sent, slowest readiness poll s)."""
    base = memory(server_pid, "VmRSS")
    most, polls, done = [base], [], threading.Event()

    def watch():
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        while not done.is_set():
            most.append(memory(server_pid, "VmRSS"))
            started = time.perf_counter()
            conn.request("GET", "/api/app-status")
            conn.getresponse().read()
            polls.append(time.perf_counter() - started)
            time.sleep(0.01)
        conn.close()

    watcher = threading.Thread(target=watch)
    sock = socket.create_connection(("127.0.0.1", port), timeout=60)
    started = time.perf_counter()
    watcher.start()
    head = f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nX-Ostrelo-Client: studio\r\nConnection: close\r\n\r\n"
    sock.sendall(head.encode())
    first = sock.recv(1 << 20)
    first_at = time.perf_counter() - started
    total = len(first)
    while True:
        piece = sock.recv(1 << 20)
        if not piece:
            break
        total += len(piece)
    whole = time.perf_counter() - started
    done.set()
    watcher.join()
    sock.close()
    return first_at, whole, total, max(most) - base, max(polls) if polls else 0.0


def upload_peak(port: int, server_pid: int) -> int:
    before = memory(server_pid, "VmHWM")
    boundary = uuid.uuid4().hex
    piece = b"\x00\x00\x00\x18ftypisom" + bytes(MIB - 12)
    opening = (f'--{boundary}\r\nContent-Disposition: form-data; name="file"; filename="a.mp4"\r\n\r\n').encode()
    closing = f"\r\n--{boundary}--\r\n".encode()
    length = len(opening) + 300 * MIB + len(closing)
    sock = socket.create_connection(("127.0.0.1", port), timeout=60)
    sock.sendall(
        f"POST /api/upload/video HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nX-Ostrelo-Client: studio\r\n"
        f"Content-Type: multipart/form-data; boundary={boundary}\r\nContent-Length: {length}\r\n"
        "Connection: close\r\n\r\n".encode() + opening
    )
    for _ in range(300):
        sock.sendall(piece)
    sock.sendall(closing)
    answer = b""
    while True:
        got = sock.recv(65536)
        if not got:
            break
        answer += got
    sock.close()
    if not answer.startswith(b"HTTP/1.1 200 "):
        raise SystemExit(f"bench: the upload answered {answer[:200]}")
    stored = json.loads(answer.partition(b"\r\n\r\n")[2])
    os.unlink(Path(os.environ["BENCH_DATA"]) / stored["path"])
    return memory(server_pid, "VmHWM") - before


HEAD_CONNECTIONS = 250


def heads_memory(port: int, server_pid: int, field_bytes: int, fields: int) -> int:
    """The rise of the server's resident memory while HEAD_CONNECTIONS connections each send a
    head of `fields` fields of `field_bytes` and hold it open, never ending it."""
    base = memory(server_pid, "VmRSS")
    line = b"X-Pad-%03d: " + b"p" * field_bytes + b"\r\n"
    socks = []

    def send(chunk):
        for _ in range(chunk):
            sock = socket.create_connection(("127.0.0.1", port), timeout=60)
            socks.append(sock)
            try:
                sock.sendall(f"GET /api/app-status HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n".encode())
                for i in range(fields):
                    sock.sendall(line % i)
            except OSError:  # answered and closed early: the head is refused
                pass

    senders = [threading.Thread(target=send, args=(HEAD_CONNECTIONS // 25,)) for _ in range(25)]
    for t in senders:
        t.start()
    most = base
    while any(t.is_alive() for t in senders):
        most = max(most, memory(server_pid, "VmRSS"))
        time.sleep(0.02)
    for _ in range(50):  # a while longer, as the connections are held
        most = max(most, memory(server_pid, "VmRSS"))
        time.sleep(0.02)
    for sock in socks:
        sock.close()
    return most - base


def main():
    with tempfile.TemporaryDirectory() as tmp:
        data = Path(tmp) / "data"
        os.environ["BENCH_DATA"] = str(data)
        proc, port = start_server(data)
        try:
            pid = project_of_large_shots(port, data)
            outputs = sorted((data / "outputs").glob("*.png"))
            (data / "uploads").mkdir(exist_ok=True)
            with open(data / "uploads" / "up_benchreference.mp4", "wb") as f:
                for path in outputs:
                    f.write(path.read_bytes())
            zips, plain = [], []
            for _ in range(RUNS):
                zips.append(timed_get(port, f"/api/orbek/projects/{pid}/download", proc.pid))
                plain.append(timed_get(port, "/api/outputs/up_benchreference.mp4", proc.pid))
        finally:
            proc.terminate()
            proc.wait(30)
        for row in zips + plain:
            if row[2] < SHOTS * SHOT_MIB * MIB:
                raise SystemExit(f"bench: a download of {row[2]} bytes only")
        uploads = []
        for _ in range(RUNS):  # each on a server of its own: the peak is the process's whole life's
            proc, port = start_server(data)
            try:
                call(port, "GET", "/api/app-status")
                uploads.append(upload_peak(port, proc.pid))
            finally:
                proc.terminate()
                proc.wait(30)

        heads, small = [], []
        for _ in range(RUNS):
            for figures, size in ((heads, 63_000), (small, 10)):
                proc, port = start_server(data, PELMAR_HEAD_SECONDS="60")
                try:
                    call(port, "GET", "/api/app-status")
                    figures.append(heads_memory(port, proc.pid, size, 100 if size > 10 else 1))
                finally:
                    proc.kill()
                    proc.wait(30)

    def med(rows, i):
        return statistics.median(row[i] for row in rows)

    print(f"download of {SHOTS * SHOT_MIB} MiB, medians of {RUNS} runs (zip / the same bytes as one file):")
    print(f"  first byte       {med(zips, 0) * 1000:8.1f} ms / {med(plain, 0) * 1000:8.1f} ms")
    print(f"  whole            {med(zips, 1):8.2f} s  / {med(plain, 1):8.2f} s")
    print(f"  memory rise      {med(zips, 3) / MIB:8.1f} MiB / {med(plain, 3) / MIB:8.1f} MiB")
    print(f"  slowest poll     {med(zips, 4) * 1000:8.1f} ms / {med(plain, 4) * 1000:8.1f} ms")
    print(f"upload of 300 MiB: the peak memory rose by {statistics.median(uploads) / MIB:.1f} MiB (median)")
    print(
        f"{HEAD_CONNECTIONS} connections holding heads of 6.3 MB: the memory rose by "
        f"{statistics.median(heads) / MIB:.1f} MiB (small heads: {statistics.median(small) / MIB:.1f} MiB)"
    )
    first, whole = med(zips, 0) / max(med(plain, 0), 1e-6), med(zips, 1) / max(med(plain, 1), 1e-6)
    print(f"zip against one file: first byte x{first:.2f}, whole x{whole:.2f}")


if __name__ == "__main__":
    main()
