"""Entry point: python -m pelmar.server --verbose"""
import argparse
import ipaddress
import socket
import sys
import threading
from http.server import HTTPServer

from . import ending, logline
from .app import App, allowed_hosts, allowed_origins
from .config import Config
from .web.connections import ConnectionGate, within_file_limit
from .web.handler import StudioHandler
from .web.serve_loop import ServeLoop


# The interpreter's own switch interval. A shorter one let a thread waiting for the lock force
# a switch ten times as often, while a request waits on a job step no longer than the readiness
# poll can bear (its p95 stays a few tens of milliseconds), nor does an event.
SWITCH_INTERVAL = 0.005


class StudioServer(HTTPServer):
    allow_reuse_address = True
    request_queue_size = 128

    def __init__(self, app: App):
        host = app.config.host
        self.address_family = socket.AF_INET6 if ":" in host else socket.AF_INET
        super().__init__((host, app.config.port), StudioHandler)
        self.app = app
        port = self.server_address[1]
        self.allowed_hosts = allowed_hosts(port, host)
        self.allowed_origins = allowed_origins(port, host)
        self.head_seconds = app.config.head_seconds
        self.connections = ConnectionGate(within_file_limit(app.config.max_connections), app.hub.client_count, app.log)
        # The built page's real place, found once: what a page file's real place must lie under.
        self.dist = app.config.dist_dir.resolve()
        self._handed = set()
        self._handed_lock = threading.Lock()
        # Every connection's requests are answered by the loop (web/serve_loop.py); these
        # reads, of what is in memory, ahead of the others.
        self.first_paths = frozenset(path.encode("latin-1") for path in app.router.light_paths())
        self.loop = ServeLoop(self, self.head_seconds, log=app.log)

    def process_request(self, request, client_address):
        over = False
        if not self.connections.admit(request):
            # Every connection is open: the oldest idle one gives way, as streams do in the hub.
            if not self.loop.claim_room():
                self.connections.refuse(request)
                return
            self.connections.admit_over(request)
            over = True
        try:
            self.loop.adopt(request, client_address, make_room=over)
        except Exception:
            self.handle_error(request, client_address)
            self.shutdown_request(request)

    def server_close(self):
        super().server_close()
        if hasattr(self, "loop"):  # not when the port could not be had
            self.loop.close()

    def hand_over(self, request) -> None:
        """Marks a connection whose socket the event hub now serves (through a duplicate)."""
        with self._handed_lock:
            self._handed.add(request)

    def shutdown_request(self, request):
        self.connections.release(request)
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


def loopback_host(value: str) -> str:
    """A listening address: "localhost" or a literal loopback address, never a name to
    look up (the API has no login, so it must not be reachable from other machines)."""
    if value.lower() == "localhost":
        return "localhost"
    try:
        address = ipaddress.ip_address(value)
    except ValueError:
        address = None
    if address is None or not address.is_loopback or getattr(address, "scope_id", None):
        raise argparse.ArgumentTypeError(f"{value!r} is not a loopback address (127.x.x.x, ::1 or localhost)")
    return str(address)


def parse_args(argv=None) -> Config:
    parser = argparse.ArgumentParser(
        prog="python -m pelmar.server", description="The studio's local generation server."
    )
    parser.add_argument(
        "--host",
        default="127.0.0.1",
        type=loopback_host,
        help="listening address: a literal loopback address or localhost (default 127.0.0.1)",
    )
    parser.add_argument("--port", type=int, default=8000, help="port (default 8000)")
    parser.add_argument(
        "--data-dir", default=None, help="data folder (default $PELMAR_DATA_DIR, else ~/.local/share/pelmar)"
    )
    parser.add_argument("--verbose", action="store_true", help="log one line per request")
    args = parser.parse_args(argv)
    return Config.from_env(host=args.host, port=args.port, data_dir=args.data_dir, verbose=args.verbose)


def main(argv=None) -> None:
    config = parse_args(argv)
    ending.arm()
    sys.setswitchinterval(SWITCH_INTERVAL)
    app = App(config)
    try:
        server = StudioServer(app)
    except OSError as err:
        logline.write(f"pelmar: cannot listen on {config.host}:{config.port}: {err.strerror}")
        sys.exit(1)
    shown = f"[{config.host}]" if ":" in config.host else config.host
    logline.write(f"pelmar listening on http://{shown}:{server.server_address[1]} " f"(data in {config.data_dir})")
    ended = None
    try:
        server.serve_forever()
    except (KeyboardInterrupt, SystemExit) as err:
        ended = err
    except BaseException as err:
        ended = err
        raise  # its trace goes to the log too
    finally:
        logline.write(f"pelmar: stopping: {ending.why_serving_ended(ended)}")
        app.close()
        server.server_close()
        logline.write("pelmar: stopped")


if __name__ == "__main__":
    main()
