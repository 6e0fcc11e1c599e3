"""Bodies off the heap: an upload goes to its file as it comes, whatever its size."""
import json
import socket
import tempfile
import unittest
import uuid
from pathlib import Path

from pelmar.tests.support import DEADLINE, read_to_end
from pelmar.tests.test_restart import ServerProcess
from pelmar.web.policy import CLIENT_HEADER, CLIENT_VALUE

MIB = 1024 * 1024


def peak_memory(pid: int) -> int:
    """The process's peak resident memory in bytes, as the system counts it."""
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) * 1024
    raise AssertionError("no VmHWM in /proc")


@unittest.skipUnless(Path("/proc/self/status").exists(), "reads the peak memory from /proc")
class UploadMemoryTest(unittest.TestCase):
    def test_a_large_upload_leaves_the_peak_memory_flat(self):
        tmp = Path(self.enterContext(tempfile.TemporaryDirectory()))
        server = ServerProcess(tmp / "data", tmp / "server.log")
        self.addCleanup(server.stop)
        server.call("GET", "/api/app-status")
        before = peak_memory(server.proc.pid)

        boundary = uuid.uuid4().hex
        piece = b"\x00\x00\x00\x18ftypisom" + bytes(MIB - 12)  # an MP4's first bytes, then padding
        count = 300
        opening = (
            f'--{boundary}\r\nContent-Disposition: form-data; name="file"; filename="long take.mp4"\r\n'
            "Content-Type: video/mp4\r\n\r\n"
        ).encode()
        closing = f"\r\n--{boundary}--\r\n".encode()
        length = len(opening) + count * len(piece) + len(closing)
        sock = socket.create_connection(("127.0.0.1", server.port), timeout=DEADLINE)
        self.addCleanup(sock.close)
        sock.sendall(
            f"POST /api/upload/video HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\n{CLIENT_HEADER}: {CLIENT_VALUE}\r\n"
            f"Content-Type: multipart/form-data; boundary={boundary}\r\nContent-Length: {length}\r\n"
            "Connection: close\r\n\r\n".encode() + opening
        )
        for _ in range(count):
            sock.sendall(piece)
        sock.sendall(closing)
        head, _, body = read_to_end(sock).partition(b"\r\n\r\n")
        self.assertTrue(head.startswith(b"HTTP/1.1 200 "), head + body[:300])
        stored = json.loads(body)
        self.assertEqual(stored["size"], count * len(piece))
        self.assertEqual((tmp / "data" / stored["path"]).stat().st_size, count * len(piece))
        grown = peak_memory(server.proc.pid) - before
        self.assertLess(grown, 100 * MIB, f"the peak grew by {grown / MIB:.0f} MiB for a {count} MiB upload")


if __name__ == "__main__":
    unittest.main()
