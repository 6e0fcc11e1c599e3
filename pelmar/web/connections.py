"""Bounds on connections: how many may be open at once, and how long a request head may
take. Without them every idle or trickling client holds a thread for as long as it likes."""
import io
import json
import os
import socket
import struct
import threading
import time
from typing import Callable

from ..turns import holding, step_aside

# Connections over the limit are answered by a few short-lived threads; beyond these they
# are closed at once.
_MAX_REFUSING = 16
_REFUSE_SECONDS = 0.25  # a real client sends its request head at once
_FD_RESERVE = 64  # descriptors kept for stores, uploads and ffmpeg's pipes
_FILE_PIECE = 4 * 1024 * 1024  # a file is sent in pieces of this, each within the write bound

_BUSY_BODY = json.dumps({"detail": "The server is busy: too many open connections"}).encode()
BUSY_ANSWER = (
    b"HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
    b"Content-Length: " + str(len(_BUSY_BODY)).encode() + b"\r\n"
    b"Retry-After: 1\r\nConnection: close\r\n\r\n" + _BUSY_BODY
)


def within_file_limit(wanted: int) -> int:
    """The connection limit lowered to what the process's open-file limit allows: a
    connection may hold a second descriptor (the file it sends)."""
    try:
        import resource

        soft, _ = resource.getrlimit(resource.RLIMIT_NOFILE)
    except (ImportError, OSError, ValueError):
        return wanted
    if soft == resource.RLIM_INFINITY:
        return wanted
    return max(2, min(wanted, (soft - _FD_RESERVE) // 2))


def bound_waits(sock: socket.socket, seconds: float, option: int = socket.SO_RCVTIMEO) -> None:
    """Bounds each blocking read (or, with SO_SNDTIMEO, write) of the socket by the system's
    own time-out. The socket itself stays blocking without one: with a time-out of Python's,
    every read and write makes two system calls (a poll first), and setting it lets go of the
    interpreter lock; under a crowd each of those is a wait for the lock to come back."""
    whole = int(seconds)
    micro = int((seconds - whole) * 1_000_000)
    if whole == 0 and micro == 0:
        micro = 1  # a bound of zero would mean none at all
    sock.setsockopt(socket.SOL_SOCKET, option, struct.pack("ll", whole, micro))


class HeadDeadlineReader(io.RawIOBase):
    """The read side of one connection. While a request head is awaited, each read waits
    only for what is left of one deadline for the whole head, so a client that sends a
    byte now and then is still cut off; bodies get the plain idle time-out per read."""

    def __init__(self, sock: socket.socket, idle_timeout: float):
        super().__init__()
        self._sock = sock
        self._idle = idle_timeout
        self._deadline = None
        self._slack = 0.0
        self._bound = None  # the read bound the socket has now (none yet)
        self._no_wait = False

    def _bind(self, seconds: float) -> None:
        bound_waits(self._sock, seconds)
        self._bound = seconds

    def readable(self) -> bool:
        return True

    def start_head(self, seconds: float) -> None:
        self._deadline = time.monotonic() + seconds
        # The bound a head's read may keep beyond what is left of the deadline: each request
        # on a kept-alive connection then reads with the bound the one before it set, and
        # setting a bound costs a wait for the interpreter lock under a crowd.
        self._slack = min(0.1, seconds / 4)

    def end_head(self) -> None:
        self._deadline = None  # a body's reads bind the idle bound when they must wait

    def without_waiting(self, read):
        """What `read()` gives when every read of the socket takes only what has come."""
        self._no_wait = True
        try:
            return read()
        finally:
            self._no_wait = False

    def readinto(self, buffer) -> int:
        if self._no_wait or holding():
            try:
                return self._sock.recv_into(buffer, 0, socket.MSG_DONTWAIT)
            except BlockingIOError:
                if self._no_wait:
                    return None
                step_aside()  # the loop goes on while the client takes its time
        if self._deadline is not None:
            left = self._deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("the request head took too long")
            if self._bound is None or not left <= self._bound <= left + self._slack:
                self._bind(left + self._slack)
        elif self._bound != self._idle:
            self._bind(self._idle)
        try:
            return self._sock.recv_into(buffer)
        except BlockingIOError:  # the bound ran out
            raise TimeoutError("the client sent nothing in time")


class DeadlineWriter(io.BufferedIOBase):
    """The write side of one connection: each write must be sent whole within `seconds`, as
    with a time-out of the socket's own, however slowly the client reads."""

    def __init__(self, sock: socket.socket, seconds: float):
        super().__init__()
        self._sock = sock
        self._seconds = seconds
        self._bound = seconds
        bound_waits(sock, seconds, socket.SO_SNDTIMEO)

    def writable(self) -> bool:
        return True

    def write(self, data) -> int:
        view = memoryview(data).cast("B")
        size = len(view)
        if holding():
            try:
                view = view[self._sock.send(view, socket.MSG_DONTWAIT) :]
            except BlockingIOError:
                pass
            if not view:
                return size
            step_aside()  # the client reads slower than this is sent: the loop goes on meanwhile
        deadline = time.monotonic() + self._seconds
        if self._bound != self._seconds:
            self._bind(self._seconds)
        while view:
            try:
                sent = self._sock.send(view)  # blocks until all of it is queued, or the bound ends
            except BlockingIOError:  # the bound ran out before a byte went
                raise TimeoutError("the client read nothing in time")
            view = view[sent:]
            if view:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError("the client read too slowly")
                self._bind(left)
        return size

    def _bind(self, seconds: float) -> None:
        bound_waits(self._sock, seconds, socket.SO_SNDTIMEO)
        self._bound = seconds

    def send_file(self, fd: int, offset: int, count: int) -> int:
        """Sends `count` bytes of the open file from `offset`, by the system's sendfile where
        it has one (the bytes go from the page cache to the socket, never through Python), each
        piece of it within the bound as a write is; the bytes sent, fewer where the file ended.
        Called off the loop's turn: it waits for the client."""
        sent = 0
        while sent < count:
            piece = min(count - sent, _FILE_PIECE)
            done = self._send_piece(fd, offset + sent, piece)
            sent += done
            if done < piece:
                break  # the file is shorter than it was
        return sent

    def _send_piece(self, fd: int, offset: int, count: int) -> int:
        if not hasattr(os, "sendfile"):
            data = os.pread(fd, count, offset)
            self.write(data)
            return len(data)
        deadline = time.monotonic() + self._seconds
        if self._bound != self._seconds:
            self._bind(self._seconds)
        sent = 0
        while sent < count:
            try:
                done = os.sendfile(self._sock.fileno(), fd, offset + sent, count - sent)
            except BlockingIOError:  # the bound ran out before a byte went
                raise TimeoutError("the client read nothing in time")
            if not done:
                break
            sent += done
            if sent < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError("the client read too slowly")
                self._bind(left)
        return sent

    def fileno(self) -> int:
        return self._sock.fileno()


class ConnectionGate:
    """Counts the open connections (those the request loop serves and the event streams the
    hub holds). A new one over the limit takes the place of an idle one (the loop ends it), or
    is turned away with a 503 when none is idle."""

    def __init__(self, limit: int, stream_count: Callable[[], int], log: Callable[[str, str], None]):
        self.limit = limit
        # Event streams live long; at most half the limit, so a page always finds room.
        self.max_streams = max(1, limit // 2)
        self._stream_count = stream_count
        self._log = log
        self._open = set()
        self._lock = threading.Lock()
        self._full = False
        self._refusing = 0

    def open_count(self) -> int:
        with self._lock:
            return len(self._open) + self._stream_count()

    def admit(self, request) -> bool:
        with self._lock:
            count = len(self._open) + self._stream_count()
            if count < self.limit:
                if self._full and count < self.limit * 3 // 4:
                    self._full = False
                self._open.add(request)
                return True
            announce, self._full = not self._full, True
        if announce:
            self._log(
                "warning",
                f"connection limit reached ({self.limit} open): the oldest idle connections give way to new "
                "ones, and new ones are answered 503 while none is idle",
            )
        return False

    def admit_over(self, request) -> None:
        """Counts a connection over the limit, for which an idle one is ended."""
        with self._lock:
            self._open.add(request)

    def release(self, request) -> None:
        with self._lock:
            self._open.discard(request)

    def refuse(self, sock: socket.socket) -> None:
        with self._lock:
            answer = self._refusing < _MAX_REFUSING
            if answer:
                self._refusing += 1
        if not answer:
            sock.close()
            return
        threading.Thread(target=self._answer_busy, args=(sock,), name="pelmar-busy", daemon=True).start()

    def _answer_busy(self, sock: socket.socket) -> None:
        try:
            # The head is read first: closing on unread bytes resets the connection, and
            # the client would see the reset rather than the answer.
            deadline = time.monotonic() + _REFUSE_SECONDS
            head = b""
            while b"\r\n\r\n" not in head and len(head) < 65536:
                left = deadline - time.monotonic()
                if left <= 0:
                    break
                sock.settimeout(left)
                chunk = sock.recv(4096)
                if not chunk:
                    break
                head += chunk
            sock.settimeout(_REFUSE_SECONDS)
            sock.sendall(BUSY_ANSWER)
            sock.shutdown(socket.SHUT_WR)
        except OSError:
            pass
        finally:
            sock.close()
            with self._lock:
                self._refusing -= 1
