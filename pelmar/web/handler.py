"""The HTTP front door: guards, CORS, body rules, routing, the built page and logging."""
import io
import json
import re
import socket
import time
import traceback
from email.utils import formatdate
from http.server import BaseHTTPRequestHandler
from pathlib import Path
from typing import Optional
from urllib.parse import parse_qs, unquote, urlsplit

from .. import logline
from . import multipart
from ..store import confine
from ..store.files import size_text
from ..turns import step_aside
from .connections import DeadlineWriter, HeadDeadlineReader
from .files import content_type_for, send_file
from .request_head import HeadTooLarge, read_headers
from .router import (
    JSON_BODY,
    MULTIPART,
    BytesResponse,
    FileResponse,
    HttpError,
    JsonResponse,
    Request,
    StreamResponse,
    parse_json_object,
)

# Bodies of routes that take none are read and dropped up to this size; beyond it the
# connection is closed instead, so a large stray body cannot desynchronise keep-alive.
_DISCARD_LIMIT = 1024 * 1024
# The page's own client sends this on every call. A plain tag (<img>, a link, a form) cannot,
# and another origin's fetch that sets it needs a pre-flight, which the Origin rule refuses.
CLIENT_HEADER = "X-Ostrelo-Client"
CLIENT_VALUE = "studio"
# Where a request may come from, by its fetch metadata: our own page, or no page at all.
_OWN_SITES = ("same-origin", "none")
_DRAIN_LIMIT = 64 * 1024 * 1024
_ONE_WRITE = 256 * 1024  # answers up to this size go out with their headers in one write
# After answering a request whose body it did not read, the server reads and drops what still
# comes for at most this long, or until the client has sent nothing for the second figure.
_LINGER_SECONDS = 30
_LINGER_QUIET_SECONDS = 5
_DIGITS = re.compile(r"[0-9]+")  # a Content-Length is digits and nothing else (no sign, no blank)
_VERSION = re.compile(r"HTTP/([0-9]{1,10})\.([0-9]{1,10})")
_date = (0, b"")  # the last second an answer was dated, and its Date field


def _date_field() -> bytes:
    """The Date field of an answer, formatted once a second."""
    global _date
    now = int(time.time())
    if _date[0] != now:
        _date = (now, b"Date: " + formatdate(now, usegmt=True).encode("ascii") + b"\r\n")
    return _date[1]


class StudioHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "pelmar"
    # Headers and body go out in separate writes; with Nagle's algorithm each keep-alive
    # answer would wait for the client's delayed ACK (about 40 ms).
    disable_nagle_algorithm = True
    # A client that goes quiet in the middle of a body, or stops reading an answer, frees its
    # thread after this long; the request head has a much shorter deadline of its own (the
    # server's head_seconds). Both are the socket's own bounds (connections.py): the socket
    # gets no time-out of Python's.
    idle_seconds = 120
    timeout = None

    def setup(self) -> None:
        super().setup()
        self._linger = False
        self.rfile.close()  # the base class's reader and writer; ours keep the deadlines
        self.wfile.close()
        self._reader = HeadDeadlineReader(self.connection, self.idle_seconds)
        self.rfile = io.BufferedReader(self._reader)
        self.wfile = DeadlineWriter(self.connection, self.idle_seconds)

    def handle_one_request(self) -> None:
        # The loop calls this once bytes of the request have come: the head's deadline starts now.
        self._reader.start_head(self.server.head_seconds)
        self._body_read = None  # not known until the request is handled
        self._said_close = False
        super().handle_one_request()

    @classmethod
    def opened(cls, request, client_address, server) -> "StudioHandler":
        """The handler of a new connection, whose requests the server's loop answers one at a
        time (serve_loop.py): the base class would answer them all, in the thread it makes."""
        handler = cls.__new__(cls)
        handler.request, handler.client_address, handler.server = request, client_address, server
        handler.close_connection = True
        handler.setup()
        return handler

    def _come(self) -> bytes:
        """The bytes of the next request that have come (read into the buffer the request is
        then read from), without waiting for more."""
        return self._reader.without_waiting(lambda: self.rfile.peek(1))

    def has_next(self) -> bool:
        """Whether bytes of the next request are in already (a client that sends it before
        reading this answer): the loop answers it then without waiting for the socket."""
        try:
            return bool(self._come())
        except OSError:
            return True  # the next read says what went wrong

    def comes_first(self) -> bool:
        """Whether the request that has come is answered ahead of the others: the readiness
        poll and the other reads of what is in memory, and the page's own files."""
        try:
            head = self._come()
        except OSError:
            return False
        words = head[:512].split(b" ", 2)
        if len(words) < 3 or words[0] not in (b"GET", b"HEAD"):
            return False
        path = words[1].split(b"?", 1)[0]
        return path in self.server.first_paths or not (path == b"/api" or path.startswith(b"/api/"))

    def finish(self) -> None:
        super().finish()
        if self._linger:
            step_aside()  # what still comes may take long
            self._read_to_the_end()

    def _read_to_the_end(self) -> None:
        """After an answer to a request whose body was not read: our end of the connection is
        closed (the client sees the answer end), and what the client still sends is read and
        dropped until it is done, within bounds. Closing with unread bytes would reset the
        connection, and the client would see the reset instead of the answer."""
        sock = self.connection
        try:
            sock.shutdown(socket.SHUT_WR)
            end = time.monotonic() + _LINGER_SECONDS
            buffer = bytearray(256 * 1024)
            while time.monotonic() < end:
                sock.settimeout(max(0.01, min(_LINGER_QUIET_SECONDS, end - time.monotonic())))
                if not sock.recv_into(buffer):
                    return  # the client is done
        except OSError:  # gone, or quiet for too long
            return

    def _body_pending(self) -> bool:
        """Whether the client may still be sending a body that was not read."""
        if self._body_read is not False:
            return False
        if self.header("Transfer-Encoding"):
            return True
        return self.header("Content-Length", "0") not in ("", "0")

    def send_response(self, code, message=None) -> None:
        # As the base class's, without the log line it formats and drops, or a date made anew.
        self.send_response_only(code, message)
        if self.request_version != "HTTP/0.9":
            self._headers_buffer.append(b"Server: pelmar\r\n" + _date_field())

    def send_header(self, keyword, value) -> None:
        if self.request_version != "HTTP/0.9":
            if not hasattr(self, "_headers_buffer"):
                self._headers_buffer = []
            self._headers_buffer.append(f"{keyword}: {value}\r\n".encode("latin-1", "strict"))
        if keyword.lower() == "connection":
            value = value.lower()
            if value == "close":
                self.close_connection = self._said_close = True
            elif value == "keep-alive":
                self.close_connection = False

    def end_headers(self) -> None:
        self._say_close()
        super().end_headers()

    def _say_close(self) -> None:
        """An answer after which the connection ends says so."""
        if self.close_connection and not self._said_close and self.request_version != "HTTP/0.9":
            self.send_header("Connection", "close")

    def parse_request(self) -> bool:
        if not self._parse_request_line():
            return False
        try:
            self.headers = read_headers(self.rfile)
        except HeadTooLarge as err:
            self.send_error(431, str(err))
            return False
        connection = self.headers.get("Connection", "").lower()
        if connection == "close":
            self.close_connection = True
        elif connection == "keep-alive":
            self.close_connection = False
        fault = self._framing_fault()
        if fault is not None:
            self.send_error(400, fault)  # closes the connection: where this body ends is not known
            return False
        expect = self.headers.get("Expect", "").lower()
        if expect == "100-continue" and self.request_version >= "HTTP/1.1":
            return self.handle_expect_100()
        return True

    def _parse_request_line(self) -> bool:
        """The method, the target and the version; a fault is answered here."""
        self.command = None
        self.request_version = self.default_request_version
        self.close_connection = True
        self.requestline = str(self.raw_requestline, "latin-1").rstrip("\r\n")
        words = self.requestline.split()
        if not words:
            return False
        if len(words) >= 3:
            version = words[-1]
            number = _VERSION.fullmatch(version)
            if number is None:
                self.send_error(400, f"Bad request version ({version!r})")
                return False
            major, minor = int(number.group(1)), int(number.group(2))
            self.close_connection = (major, minor) < (1, 1)
            if major >= 2:
                self.send_error(505, f"Invalid HTTP version ({version[5:]})")
                return False
            self.request_version = version
        if not 2 <= len(words) <= 3:
            self.send_error(400, f"Bad request syntax ({self.requestline!r})")
            return False
        command, path = words[:2]
        if len(words) == 2:
            self.close_connection = True
            if command != "GET":
                self.send_error(400, f"Bad HTTP/0.9 request type ({command!r})")
                return False
        if path.startswith("//"):  # it would read as another host to a client it is sent back to
            path = "/" + path.lstrip("/")
        self.command, self.path = command, path
        return True

    def _framing_fault(self) -> Optional[str]:
        """Why the request's body cannot be told apart from what follows it, or None. A
        length read one way here and another way by whatever else sees the bytes would let
        the rest of a body run as a request of its own."""
        if self.headers.malformed:
            # A line that is no header (a blank before its colon, say): another reader may take
            # it, a length among them, or stop the head there.
            return "Malformed request headers"
        fields = self.headers.get_all("Content-Length") or []
        if not fields:
            return None
        if self.headers.get("Transfer-Encoding") is not None:
            return "Transfer-Encoding and Content-Length together"
        values = {value.strip() for field in fields for value in field.split(",")}
        if len(values) > 1:
            return "Conflicting Content-Length values"
        value = values.pop()
        if not _DIGITS.fullmatch(value):
            return "Bad Content-Length"
        self.headers.settle("Content-Length", value)  # one value, however often it was repeated
        return None

    def version_string(self) -> str:
        return self.server_version

    # One method per verb; all share the same pipeline.
    def do_GET(self):
        self._handle()

    def do_HEAD(self):
        self._handle()

    def do_POST(self):
        self._handle()

    def do_PUT(self):
        self._handle()

    def do_PATCH(self):
        self._handle()

    def do_DELETE(self):
        self._handle()

    def do_OPTIONS(self):
        self._handle()

    @property
    def app(self):
        return self.server.app

    def header(self, name: str, default=None):
        """A header of the request (its first value)."""
        return self.headers.get(name, default)

    def _handle(self) -> None:
        self._reader.end_head()
        started = time.monotonic()
        self._cors_origin = None
        self._body_read = False
        status = 500
        path = urlsplit(self.path).path
        api = path == "/api" or path.startswith("/api/")
        try:
            self._guard()
            if self.command == "OPTIONS":
                status = self._preflight()
            elif api:
                status = self._api(path)
            else:
                status = self._static(path)
        except HttpError as err:
            status = self.send_error_json(err.status, err.detail)
            # The reason goes to the log, so the console holds what a short error text points
            # to. Never the body or the query: they may carry a token or private text. A page
            # file that is not there (the browser's own /favicon.ico) is no refusal.
            if api or err.status != 404:
                self.app.log(
                    "warning" if err.status < 500 else "error",
                    f"refused {logline.clip(self.command, 16)} {logline.clip(path)}: {err.status} {err.detail}",
                )
        except (BrokenPipeError, ConnectionResetError, TimeoutError):
            self.close_connection = True
            status = 499  # the client went away
        except Exception:  # a fault of ours: answer 500 and keep serving
            self.app.log("error", "request failed: " + traceback.format_exc().strip().splitlines()[-1])
            if self.app.config.verbose:
                for line in traceback.format_exc().rstrip().splitlines():
                    logline.write(line)
            try:
                status = self.send_error_json(500, "Internal server error")
            except OSError:
                self.close_connection = True
        finally:
            if self._body_pending():
                self.close_connection = True
                self._linger = True
            if self.app.config.verbose:
                ms = (time.monotonic() - started) * 1000
                # Method and path only: bodies and query strings may carry private text.
                logline.write(f'{self.client_address[0]} "{self.command} {path}" {status} {ms:.1f}ms')

    # --- guards -------------------------------------------------------------------------------

    def _guard(self) -> None:
        host = (self.header("Host") or "").strip().lower()
        if host not in self.server.allowed_hosts:
            # A foreign Host means a DNS-rebinding page or a misaddressed client.
            raise HttpError(403, "Host not allowed")
        origin = self.header("Origin")
        if origin is not None:
            if origin not in self.server.allowed_origins:
                raise HttpError(403, "Origin not allowed")
            self._cors_origin = origin

    def _refuse_foreign_caller(self, route) -> None:
        """A route with side effects answers only our own page. A request another page made
        (another site, or another port of localhost) without an Origin of ours is an <img>, a
        link or a form it planted: browsers send Origin on every fetch that can read the
        answer, and ours passed the Origin rule already. A side-effect read must also carry
        the client's header, which no tag can set."""
        if not route.side_effects:
            return
        site = (self.header("Sec-Fetch-Site") or "").strip().lower()
        if site and site not in _OWN_SITES and self._cors_origin is None:
            raise HttpError(403, "Cross-site request refused")
        if route.method == "GET" and not route.by_tag and self.header(CLIENT_HEADER) != CLIENT_VALUE:
            raise HttpError(403, f"Refused: the studio's own requests carry the {CLIENT_HEADER} header")

    def cors_headers(self) -> None:
        if self._cors_origin:
            self.send_header("Access-Control-Allow-Origin", self._cors_origin)
            self.send_header("Vary", "Origin")

    def _preflight(self) -> int:
        self.send_response(204)
        self.cors_headers()
        self.send_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS")
        self.send_header("Access-Control-Allow-Headers", f"Content-Type, {CLIENT_HEADER}")
        self.send_header("Access-Control-Max-Age", "600")
        self.send_header("Content-Length", "0")
        self.end_headers()
        return 204

    # --- answers ------------------------------------------------------------------------------

    def send_json(self, data, status: int = 200) -> int:
        body = json.dumps(data, separators=(",", ":")).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.cors_headers()
        self.end_with(body)
        return status

    def end_with(self, body: bytes) -> None:
        """Ends the headers and sends the body (none for HEAD): with the headers in one write
        when it is small, so an answer costs one send, not two."""
        if self.command == "HEAD":
            body = b""
        if len(body) <= _ONE_WRITE and self.request_version != "HTTP/0.9" and hasattr(self, "_headers_buffer"):
            self._say_close()
            self._headers_buffer += (b"\r\n", body)
            self.flush_headers()
            return
        self.end_headers()
        if body:
            self.wfile.write(body)

    def send_error(self, code, message=None, explain=None) -> None:
        """Faults the base class finds in a request line or its headers: answered with a
        "detail" like every other refusal, and logged with the standard phrase only (the
        request line may carry a query)."""
        phrase = self.responses.get(code, ("Error",))[0]
        if self.request_version == "HTTP/0.9" and len(getattr(self, "raw_requestline", b"").split()) >= 3:
            # The line named a version we do not take (HTTP/2.0): the answer still gets a
            # status line, in ours; only a true HTTP/0.9 request gets the bare body.
            self.request_version = self.protocol_version
        body = json.dumps({"detail": message or phrase}).encode("utf-8")
        self.close_connection = True
        self._linger = True  # what follows the request's head is not known: it is read away
        self.send_response(code, phrase)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_with(body)
        self.app.log("warning", f"refused a malformed request: {code} {phrase}")

    def send_error_json(self, status: int, detail: str) -> int:
        if not self._body_read:
            self._drain_body()
        if not self._body_read:
            self.close_connection = True
        return self.send_json({"detail": detail}, status)

    def _drain_body(self) -> None:
        """Reads a refused body away (within bounds), so the client sees the answer rather
        than a connection reset while it is still sending."""
        if self.header("Transfer-Encoding"):
            return  # no length to read it by: the connection ends after the answer
        try:
            length = int(self.header("Content-Length", "0") or "0")
        except ValueError:
            return
        if length <= 0:
            self._body_read = True
            return
        if length > max(_DRAIN_LIMIT, self.app.config.max_upload_bytes):
            return
        if length > _ONE_WRITE:
            step_aside()
        deadline = time.monotonic() + 15
        try:
            while length > 0 and time.monotonic() < deadline:
                chunk = self.rfile.read(min(1024 * 1024, length))
                if not chunk:
                    return
                length -= len(chunk)
        except OSError:
            return
        self._body_read = length == 0

    def send_bytes(self, data: bytes, content_type: str, status: int = 200, attachment: Optional[str] = None) -> int:
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if attachment:
            self.send_header("Content-Disposition", f'attachment; filename="{attachment}"')
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.cors_headers()
        self.end_with(data)
        return status

    def send_file_response(self, path: Path, content_type: str, cache_control: str) -> int:
        def extra():
            self.send_header("X-Content-Type-Options", "nosniff")
            self.cors_headers()

        return send_file(self, path, content_type, cache_control, extra)

    # --- bodies -------------------------------------------------------------------------------

    def _content_length(self) -> int:
        if self.header("Transfer-Encoding"):
            raise HttpError(411, "Chunked bodies are not accepted; send Content-Length")
        raw = self.header("Content-Length", "0") or "0"
        try:
            length = int(raw)
        except ValueError:
            raise HttpError(400, "Bad Content-Length")
        if length < 0:
            raise HttpError(400, "Bad Content-Length")
        return length

    def _read_body(self, limit: int, too_large: str) -> bytes:
        length = self._content_length()
        if length > limit:
            raise HttpError(413, too_large)  # the answer drains the body first
        if length > _ONE_WRITE:
            step_aside()  # a large body may take long to come
        data = self.rfile.read(length) if length else b""
        self._body_read = True
        if len(data) != length:
            raise HttpError(400, "Request body ended early")
        return data

    def _discard_body(self) -> None:
        length = self._content_length()
        if length <= _DISCARD_LIMIT:
            if length:
                self.rfile.read(length)
            self._body_read = True
        else:
            self.close_connection = True  # the answer says so; the body is read away after it

    def _api(self, path: str) -> int:
        route, params = self.app.router.match(self.command, path)
        self._refuse_foreign_caller(route)
        query = {k: v[0] for k, v in parse_qs(urlsplit(self.path).query, keep_blank_values=True).items()}
        req = Request(self.command, path, query, self.headers, params)
        content_type = self.header("Content-Type", "")
        main_type = content_type.split(";")[0].strip().lower()
        if route.body == JSON_BODY:
            if main_type != "application/json":
                raise HttpError(415, "Content-Type must be application/json")
            limit = route.max_body
            req.body = parse_json_object(self._read_body(limit, f"The request body is larger than {size_text(limit)}"))
        elif route.body == MULTIPART:
            if main_type != "multipart/form-data":
                raise HttpError(415, "Content-Type must be multipart/form-data")
            limit = self.app.config.max_upload_bytes
            raw = self._read_body(limit, f"Upload too large (limit {limit // (1024 * 1024)} MB)")
            req.form, req.files = multipart.parse(raw, content_type)
        else:
            self._discard_body()
        return self._respond(route.handler(req))

    def _respond(self, result) -> int:
        if isinstance(result, JsonResponse):
            return self.send_json(result.data, result.status)
        if isinstance(result, BytesResponse):
            return self.send_bytes(result.data, result.content_type, result.status, result.attachment)
        if isinstance(result, FileResponse):
            return self.send_file_response(result.path, result.content_type, result.cache_control)
        if isinstance(result, StreamResponse):
            step_aside()
            self.close_connection = True
            result.run(self)
            return 200
        return self.send_json(result if result is not None else {"ok": True})

    # --- the built page -----------------------------------------------------------------------

    def _static(self, path: str) -> int:
        if self.command not in ("GET", "HEAD"):
            raise HttpError(405, f"Method {self.command} not allowed here")
        self._discard_body()
        dist = self.server.dist
        rel = unquote(path).lstrip("/") or "index.html"
        if "\x00" in rel:
            raise HttpError(400, "Invalid path")
        target = dist / rel
        if ".." in target.parts:
            target = target.resolve()  # the place it names, for the rules below
        if not confine.is_inside(dist, target):  # through a link, somewhere else
            raise HttpError(404, "Not found")
        if _is_file(target):
            return self.send_file_response(target, content_type_for(target), self._cache_for(target, dist))
        index = dist / "index.html"
        if "." in rel.rsplit("/", 1)[-1] and rel != "index.html":
            raise HttpError(404, "Not found")
        if not index.is_file():
            raise HttpError(503, "The studio page is not built yet: run make build")
        # Page routes without an extension all get the single-page app.
        return self.send_file_response(index, content_type_for(index), "no-cache")

    @staticmethod
    def _cache_for(target: Path, dist: Path) -> str:
        if (dist / "assets") in target.parents:
            return "public, max-age=31536000, immutable"  # file names carry a content hash
        return "no-cache"

    def log_message(self, fmt, *args) -> None:
        # The request line is logged once in _handle; the base class's own lines are dropped.
        pass


def _is_file(path: Path) -> bool:
    try:
        return path.is_file()
    except (OSError, ValueError):  # a name too long for the file system cannot be a file of ours
        return False
