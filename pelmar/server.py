"""Entry point: python -m pelmar.server --verbose"""
import argparse
import signal
import sys
import threading
from http.server import ThreadingHTTPServer

from .app import App, allowed_hosts, allowed_origins
from .config import Config
from .web.handler import StudioHandler


class StudioServer(ThreadingHTTPServer):
    daemon_threads = True      # open event streams must not hold up the exit
    allow_reuse_address = True
    request_queue_size = 128

    def __init__(self, app: App):
        super().__init__((app.config.host, app.config.port), StudioHandler)
        self.app = app
        port = self.server_address[1]
        self.allowed_hosts = allowed_hosts(port)
        self.allowed_origins = allowed_origins(port)
        self._handed = set()
        self._handed_lock = threading.Lock()

    def hand_over(self, request) -> None:
        """Marks a connection whose socket the event hub now serves (through a duplicate)."""
        with self._handed_lock:
            self._handed.add(request)

    def shutdown_request(self, request):
        with self._handed_lock:
            handed = request in self._handed
            self._handed.discard(request)
        if handed:
            # No shutdown(): that would end the stream the hub's duplicate still writes.
            self.close_request(request)
        else:
            super().shutdown_request(request)

    def handle_error(self, request, client_address):
        # Dropped connections are normal for media players and event streams.
        exc = sys.exc_info()[1]
        if not isinstance(exc, (ConnectionError, TimeoutError)):
            super().handle_error(request, client_address)


def parse_args(argv=None) -> Config:
    parser = argparse.ArgumentParser(prog="python -m pelmar.server",
                                     description="The studio's local generation server.")
    parser.add_argument("--host", default="127.0.0.1",
                        help="listening address; only loopback addresses are accepted (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=8000, help="port (default 8000)")
    parser.add_argument("--data-dir", default=None,
                        help="data folder (default $PELMAR_DATA_DIR, else ~/.local/share/pelmar)")
    parser.add_argument("--verbose", action="store_true", help="log one line per request")
    args = parser.parse_args(argv)
    if args.host not in ("127.0.0.1", "localhost", "::1") and not args.host.startswith("127."):
        # The API has no login, so it must never be reachable from other machines.
        parser.error("--host must be a loopback address")
    return Config.from_env(host=args.host, port=args.port, data_dir=args.data_dir, verbose=args.verbose)


def main(argv=None) -> None:
    config = parse_args(argv)
    # Job steps are pure-Python work; a short switch interval lets the request and event
    # threads in between without waiting out the default 5 ms turns.
    sys.setswitchinterval(0.0005)
    app = App(config)
    try:
        server = StudioServer(app)
    except OSError as err:
        sys.stderr.write(f"pelmar: cannot listen on {config.host}:{config.port}: {err.strerror}\n")
        sys.exit(1)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    sys.stderr.write(f"pelmar listening on http://{config.host}:{server.server_address[1]} "
                     f"(data in {config.data_dir})\n")
    sys.stderr.flush()
    try:
        server.serve_forever()
    except (KeyboardInterrupt, SystemExit):
        pass
    finally:
        app.close()
        server.server_close()


if __name__ == "__main__":
    main()
