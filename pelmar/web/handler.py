"""One connection's requests: each head read by the wire's rules (wire.py), the caller checked
by the studio's policy (policy.py), the route's body read within its limit, and the answer
written. The request loop (serve_loop.py) calls `handle_one_request()` once bytes of a request
have come, and `finish()` when the connection ends."""
import io
import json
import socket
import time
import traceback
from pathlib import Path
from typing import List, Optional, Tuple
from urllib.parse import parse_qs

from .. import logline
from ..store.files import DiskFull, disk_full, size_text
from ..turns import step_aside
from . import multipart, policy, wire
from .connections import DeadlineWriter, HeadDeadlineReader
from .files import content_type_for, send_file
from .page import page_file
from .router import (
    JSON_BODY,
    MULTIPART,
    BytesResponse,
    FileResponse,
    HttpError,
    JsonResponse,
    Request,
    StreamResponse,
    WrittenResponse,
    parse_json_object,
)

Fields = List[Tuple[str, str]]

# Bodies of routes that take none are read and dropped up to this size; beyond it the
# connection is closed instead, so a large stray body cannot desynchronise keep-alive.
_DISCARD_LIMIT = 1024 * 1024
_DRAIN_LIMIT = 64 * 1024 * 1024
_ONE_WRITE = 256 * 1024  # answers up to this size go out with their head in one write
_PIECE = 1024 * 1024
# After answering a request whose body it did not read, the server reads and drops what still
# comes for at most this long, or until the client has sent nothing for the second figure.
_LINGER_SECONDS = 30
_LINGER_QUIET_SECONDS = 5


class StudioHandler:
    # A client that goes quiet in the middle of a body, or stops reading an answer, frees its
    # connection after this long; the request head has a much shorter deadline of its own (the
    # server's head_seconds). Both are the socket's own bounds (connections.py): the socket
    # gets no time-out of Python's.
    idle_seconds = 120

    def __init__(self, sock: socket.socket, client_address, server):
        self.request = sock
        self.client_address = client_address
        self.server = server
        self.close_connection = True
        self._linger = False
        self.head: Optional[wire.RequestHead] = None
        self.command: Optional[str] = None
        # Heads and bodies go out in separate writes; with Nagle's algorithm each keep-alive
        # answer would wait for the client's delayed ACK (about 40 ms).
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self._reader = HeadDeadlineReader(sock, self.idle_seconds)
        self.rfile = io.BufferedReader(self._reader)
        self.wfile = DeadlineWriter(sock, self.idle_seconds)

    @classmethod
    def opened(cls, request, client_address, server) -> "StudioHandler":
        """The handler of a new connection, whose requests the loop answers one at a time."""
        return cls(request, client_address, server)

    @property
    def app(self):
        return self.server.app

    @property
    def headers(self) -> wire.RequestHead:
        return self.head

    # --- the loop's calls ---------------------------------------------------------------------

    def handle_one_request(self) -> None:
        # The loop calls this once bytes of the request have come: the head's deadline starts now.
        self._reader.start_head(self.server.head_seconds)
        self.close_connection = True
        self.head = self.command = None
        self._begun = False
        try:
            head = wire.read_head(self.rfile)
        except wire.HeadError as err:
            self._refuse_head(err)
            return
        except OSError:  # the head took too long, or the client went away
            return
        if head is None:
            return
        self._reader.end_head()
        self.head, self.command = head, head.method
        self.close_connection = not head.keep_alive
        self._continued = False
        self._body = wire.Body(self.rfile, head.length, self._continue if head.expects_continue else None)
        self._handle()

    @property
    def request_line(self) -> str:
        """The request at work, for the log: method and path only (a query may carry private text)."""
        if self.head is None:
            return ""
        major, minor = self.head.version
        return f"{self.head.method} {self.head.path} HTTP/{major}.{minor}"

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
        if self._linger:
            step_aside()  # what still comes may take long
            self._read_to_the_end()

    def _read_to_the_end(self) -> None:
        """After an answer to a request whose body was not read: our end of the connection is
        closed (the client sees the answer end), and what the client still sends is read and
        dropped until it is done, within bounds. Closing with unread bytes would reset the
        connection, and the client would see the reset instead of the answer."""
        sock = self.request
        try:
            sock.shutdown(socket.SHUT_WR)
            end = time.monotonic() + _LINGER_SECONDS
            buffer = bytearray(64 * 1024)  # one for each lingering connection: kept small
            while time.monotonic() < end:
                sock.settimeout(max(0.01, min(_LINGER_QUIET_SECONDS, end - time.monotonic())))
                if not sock.recv_into(buffer):
                    return  # the client is done
        except OSError:  # gone, or quiet for too long
            return

    # --- one request --------------------------------------------------------------------------

    def _refuse_head(self, err: wire.HeadError) -> None:
        """A head the wire refuses: answered with its reason, and the connection ends after
        what follows is read away (where the request ends is not known)."""
        self._cors_origin = None
        self.close_connection = True
        self._linger = True
        body = json.dumps({"detail": err.reason}).encode("utf-8")
        try:
            self.answer(err.status, [("Content-Type", "application/json")], body)
        except OSError:
            pass
        self.app.log("warning", f"refused a malformed request: {err.status} {err.reason}")

    def _handle(self) -> None:
        started = time.monotonic()
        self._cors_origin = None
        status = 500
        path = self.head.path
        api = path == "/api" or path.startswith("/api/")
        try:
            self._cors_origin = policy.caller_origin(self.head, self.server.allowed_hosts, self.server.allowed_origins)
            if self.command == "OPTIONS":
                status = self.answer(204, [*self.cors_fields(), *policy.PREFLIGHT_FIELDS])
            elif api:
                status = self._api(path)
            else:
                status = self._static(path)
        except HttpError as err:
            status = self._refused(err, api, path)
        except (BrokenPipeError, ConnectionResetError, TimeoutError):
            self.close_connection = True
            status = 499  # the client went away
        except Exception:  # a fault of ours: answer 500 and keep serving
            self.app.log("error", "request failed: " + traceback.format_exc().strip().splitlines()[-1])
            if self.app.config.verbose:
                for line in traceback.format_exc().rstrip().splitlines():
                    logline.write(line)
            status = self._answer_fault(500, "Internal server error")
        finally:
            if self._body_pending():
                self.close_connection = True
                self._linger = True
            if self.app.config.verbose:
                ms = (time.monotonic() - started) * 1000
                # Method and path only: bodies and query strings may carry private text.
                logline.write(f'{self.client_address[0]} "{self.command} {path}" {status} {ms:.1f}ms')

    def _refused(self, err: HttpError, api: bool, path: str) -> int:
        status = self._answer_fault(err.status, err.detail)
        # The reason goes to the log, so the console holds what a short error text points to.
        # Never the body or the query: they may carry a token or private text. A page file
        # that is not there (the browser's own /favicon.ico) is no refusal.
        if api or err.status != 404:
            self.app.log(
                "warning" if err.status < 500 else "error",
                f"refused {logline.clip(self.command, 16)} {logline.clip(path)}: {err.status} {err.detail}",
            )
        return status

    def _answer_fault(self, status: int, detail: str) -> int:
        """The refusal's answer; when an answer had begun already, the connection ends
        instead, so the client sees it cut short."""
        if self._begun:
            self.close_connection = True
            return status
        try:
            return self.send_error_json(status, detail)
        except OSError:
            self.close_connection = True
            return 499

    # --- answers ------------------------------------------------------------------------------

    def cors_fields(self) -> Fields:
        return policy.cors_fields(self._cors_origin)

    def answer(self, status: int, fields: Fields, body: bytes = b"") -> int:
        """A whole answer (no body for HEAD): up to _ONE_WRITE in one write with its head."""
        if not any(name.lower() == "content-length" for name, _ in fields):
            fields = [*fields, ("Content-Length", str(len(body)))]
        head = self._answer_head(status, fields)
        if self.command == "HEAD":
            body = b""
        if len(body) <= _ONE_WRITE:
            self.wfile.write(head + body)
        else:
            self.wfile.write(head)
            self.wfile.write(body)
        return status

    def begin(self, status: int, fields: Fields) -> None:
        """The head of an answer whose body the caller writes to `wfile`."""
        self.wfile.write(self._answer_head(status, fields))

    def _answer_head(self, status: int, fields: Fields) -> bytes:
        said = None
        for name, value in fields:
            if name.lower() == "connection":
                said = value.lower()
        if said == "close":
            self.close_connection = True
        elif self.close_connection:
            fields = [*fields, ("Connection", "close")]  # an answer after which the connection ends says so
        elif self.head is not None and self.head.version < (1, 1):
            fields = [*fields, ("Connection", "keep-alive")]
        self._begun = True
        return wire.answer_head(status, fields)

    def send_json(self, data, status: int = 200) -> int:
        body = json.dumps(data, separators=(",", ":")).encode("utf-8")
        fields = [("Content-Type", "application/json"), ("Cache-Control", "no-store"), *self.cors_fields()]
        return self.answer(status, fields, body)

    def send_error_json(self, status: int, detail: str) -> int:
        if self.head is not None and self._body.remaining:
            self._drain_body()
        if self._body_pending():
            self.close_connection = True
        return self.send_json({"detail": detail}, status)

    def send_bytes(self, data: bytes, content_type: str, status: int = 200, attachment: Optional[str] = None) -> int:
        return self.answer(status, self._content_fields(content_type, attachment), data)

    def _content_fields(self, content_type: str, attachment: Optional[str]) -> Fields:
        fields = [("Content-Type", content_type)]
        if attachment:
            fields.append(("Content-Disposition", f'attachment; filename="{attachment}"'))
        return [*fields, ("Cache-Control", "no-store"), *self.cors_fields()]

    def send_file_response(self, path: Path, content_type: str, cache_control: str) -> int:
        return send_file(
            self, path, content_type, cache_control, [("X-Content-Type-Options", "nosniff"), *self.cors_fields()]
        )

    def _send_written(self, result: WrittenResponse) -> int:
        """An answer made as it is sent: in chunks to an HTTP/1.1 client, else up to the
        connection's end. A fault midway ends the connection, so the client sees it cut short."""
        fields = self._content_fields(result.content_type, result.attachment)
        chunked = self.head.version >= (1, 1)
        if chunked and self.command != "HEAD":
            fields.append(("Transfer-Encoding", "chunked"))
        else:
            self.close_connection = True
        self.begin(200, fields)
        if self.command == "HEAD":
            return 200
        out = wire.ChunkedWriter(self.wfile.write, framed=chunked)
        result.write(out)
        out.close()
        return 200

    # --- bodies -------------------------------------------------------------------------------

    def _continue(self) -> None:
        """The client waits to be asked for its body: asked once the body is wanted."""
        self.wfile.write(wire.CONTINUE)
        self._continued = True

    def _body_pending(self) -> bool:
        """Whether the client may still be sending a body that was not read."""
        if self.head is None:
            return False
        return self.head.chunked or self._body.remaining > 0

    def _drain_body(self) -> None:
        """Reads a refused body away (within bounds), so the client sees the answer rather
        than a connection reset while it is still sending. A client that waits to be asked
        for its body is not asked: the answer tells it no, and the connection ends."""
        if self.head.chunked or (self.head.expects_continue and not self._continued):
            return
        if self._body.remaining > max(_DRAIN_LIMIT, self.app.config.max_upload_bytes):
            return
        if self._body.remaining > _ONE_WRITE:
            step_aside()
        deadline = time.monotonic() + 15
        try:
            while self._body.remaining and time.monotonic() < deadline:
                self._body.read(_PIECE)
        except (OSError, EOFError):
            return

    def _content_length(self) -> int:
        if self.head.chunked:
            raise HttpError(411, "Chunked bodies are not accepted; send Content-Length")
        return self.head.length

    def _body_within(self, limit: int, too_large: str) -> None:
        length = self._content_length()
        if length > limit:
            raise HttpError(413, too_large)  # the answer reads the body away first, if it may
        if length > _ONE_WRITE:
            step_aside()  # a large body may take long to come

    def _read_body(self, limit: int, too_large: str) -> bytes:
        self._body_within(limit, too_large)
        try:
            return self._body.read_all()
        except EOFError:
            raise HttpError(400, "Request body ended early")

    def _discard_body(self) -> None:
        length = self._content_length()
        if length > _DISCARD_LIMIT:
            self.close_connection = True  # the answer says so; the body is read away after it
            return
        try:
            self._body.read_all()
        except EOFError:
            self.close_connection = True

    def _read_form(self, content_type: str):
        limit = self.app.config.max_upload_bytes
        self._body_within(limit, f"Upload too large (limit {limit // (1024 * 1024)} MB)")
        try:
            fields, files = multipart.read_form(self._body, content_type, self.app.work_dir)
        except OSError as err:
            if disk_full(err) is not None:
                raise DiskFull("the upload") from err
            raise
        try:
            while self._body.remaining:  # an epilogue after the last part
                self._body.read(_PIECE)
        except BaseException as err:
            multipart.discard(files)
            if isinstance(err, EOFError):
                raise HttpError(400, "Request body ended early")
            raise
        return fields, files

    # --- routes -------------------------------------------------------------------------------

    def _api(self, path: str) -> int:
        route, params = self.app.router.match(self.command, path)
        policy.refuse_foreign_caller(route, self.head, self._cors_origin)
        query = {k: v[0] for k, v in parse_qs(self.head.query, keep_blank_values=True).items()}
        req = Request(self.command, path, query, self.head, params)
        content_type = self.head.get("Content-Type", "")
        main_type = content_type.split(";")[0].strip().lower()
        if route.body == JSON_BODY:
            if main_type != "application/json":
                raise HttpError(415, "Content-Type must be application/json")
            limit = route.max_body
            req.body = parse_json_object(self._read_body(limit, f"The request body is larger than {size_text(limit)}"))
        elif route.body == MULTIPART:
            if main_type != "multipart/form-data":
                raise HttpError(415, "Content-Type must be multipart/form-data")
            req.form, req.files = self._read_form(content_type)
        else:
            self._discard_body()
        try:
            return self._respond(route.handler(req))
        finally:
            multipart.discard(req.files)  # the files no route kept

    def _respond(self, result) -> int:
        if isinstance(result, JsonResponse):
            return self.send_json(result.data, result.status)
        if isinstance(result, BytesResponse):
            return self.send_bytes(result.data, result.content_type, result.status, result.attachment)
        if isinstance(result, FileResponse):
            return self.send_file_response(result.path, result.content_type, result.cache_control)
        if isinstance(result, WrittenResponse):
            step_aside()  # it is made as it is sent
            return self._send_written(result)
        if isinstance(result, StreamResponse):
            step_aside()
            self.close_connection = True
            result.run(self)
            return 200
        return self.send_json(result if result is not None else {"ok": True})

    def _static(self, path: str) -> int:
        if self.command not in ("GET", "HEAD"):
            raise HttpError(405, f"Method {self.command} not allowed here")
        self._discard_body()
        target, cache_control = page_file(self.server.dist, path)
        return self.send_file_response(target, content_type_for(target), cache_control)
