"""A bare standard-library server answering every GET with the same bytes, the reference of the
server benches. It runs in a process of its own, as pelmar does, so it shares no interpreter
lock with the load generator's client threads."""
import http.server
import subprocess
import sys
import tempfile
from pathlib import Path


def serve(body_file: str) -> None:
    body = Path(body_file).read_bytes()
    answer = b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            # One write, as pelmar answers: headers and body written apart would wait on the
            # peer's delayed acknowledgement.
            self.wfile.write(answer)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


class BareServer:
    def __init__(self, body: bytes):
        with tempfile.NamedTemporaryFile(prefix="bare-server-", delete=False) as f:
            f.write(body)
            self._body_file = Path(f.name)
        self._proc = subprocess.Popen([sys.executable, __file__, str(self._body_file)], stdout=subprocess.PIPE)
        line = self._proc.stdout.readline()
        if not line.strip().isdigit():
            self.close()
            raise SystemExit("bench: the bare server did not start")
        self.port = int(line)

    def close(self) -> None:
        self._proc.terminate()
        self._proc.wait(10)
        self._body_file.unlink(missing_ok=True)


if __name__ == "__main__":
    serve(sys.argv[1])
