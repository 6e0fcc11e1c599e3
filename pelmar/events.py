"""The event stream hub. One thread serves every client: a publisher only hands the message
over and wakes it, so a job never waits on a socket or on the other clients; the thread
writes without blocking, each client has a bounded send buffer, and a client whose buffer
overflows (it stopped reading) is closed, so no client ever holds up the queue or the others."""
import json
import selectors
import socket
import threading
import time
from collections import deque
from typing import Deque, Dict, Optional

KEEPALIVE = b": keep-alive\n\n"


def encode_event(event_type: str, data) -> bytes:
    # Unnamed server-sent-event messages: the page reads the type from the JSON itself.
    payload = json.dumps({"type": event_type, "data": data}, separators=(",", ":"))
    return b"data: " + payload.encode("utf-8") + b"\n\n"


class _Client:
    __slots__ = ("sock", "pending", "last_write", "mask")

    def __init__(self, sock: socket.socket):
        self.sock = sock
        self.pending = bytearray()
        self.last_write = time.monotonic()
        self.mask = 0


class EventHub:
    def __init__(self, backlog_bytes: int = 4 * 1024 * 1024, keepalive_seconds: float = 15.0):
        self._limit = backlog_bytes
        self._keepalive = keepalive_seconds
        self._clients: Dict[int, _Client] = {}
        self._lock = threading.Lock()
        self._selector = selectors.DefaultSelector()
        self._wake_r, self._wake_w = socket.socketpair()
        self._wake_r.setblocking(False)
        self._wake_w.setblocking(False)
        self._outbox: Deque[bytes] = deque()  # published, not yet handed to the clients
        self._woken = False  # a wake-up is on its way to the serving thread
        self._selector.register(self._wake_r, selectors.EVENT_READ)
        self._closed = False
        self._thread: Optional[threading.Thread] = None

    # --- clients ------------------------------------------------------------------------------

    def attach(self, sock: socket.socket, first: bytes = b"") -> None:
        """Takes over a connected socket whose answer headers were already sent."""
        sock.setblocking(False)
        try:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        except OSError:
            pass
        client = _Client(sock)
        with self._lock:
            if self._closed:
                sock.close()
                return
            self._deliver()  # what was published before it came is not its to see
            self._clients[sock.fileno()] = client
            self._watch(client)
            if first:
                self._queue(client, first)
            if self._thread is None:
                self._thread = threading.Thread(target=self._run, name="pelmar-events", daemon=True)
                self._thread.start()

    def make_room(self, most: int) -> int:
        """Closes the oldest streams until fewer than `most` are open, so a new one always
        finds a slot: a page's stream is never locked out by streams held open and idle.
        Answers how many were closed."""
        with self._lock:
            oldest = list(self._clients.values())[: max(0, len(self._clients) - most + 1)]
            for client in oldest:
                self._drop(client)  # its page, if it is one, reconnects
            return len(oldest)

    def client_count(self) -> int:
        with self._lock:
            return len(self._clients)

    def publish(self, event_type: str, data) -> None:
        """Takes no lock and writes nothing: any thread may call it, however the clients fare."""
        if not self._clients:
            return
        self._outbox.append(encode_event(event_type, data))
        if not self._woken:
            self._woken = True
            try:
                self._wake_w.send(b"x")
            except (BlockingIOError, InterruptedError):
                pass  # the pipe is full of wake-ups already
            except OSError:
                pass  # closed: the hub is shutting down

    def close_all(self) -> None:
        with self._lock:
            self._closed = True
            for client in list(self._clients.values()):
                self._drop(client)
            serving = self._thread is not None
        if not serving:
            self._release()  # no serving thread was started, and none will be now
            return
        try:
            self._wake_w.send(b"x")
        except OSError:
            pass  # the serving thread saw the close and released the pair already

    def _release(self) -> None:
        self._selector.close()
        self._wake_r.close()
        self._wake_w.close()

    # --- with the lock held -------------------------------------------------------------------

    def _deliver(self) -> None:
        """Hands every published message to every client, in order."""
        self._woken = False  # cleared first: a message appended from now on sends a new wake-up
        while self._outbox:
            chunk = self._outbox.popleft()
            for client in list(self._clients.values()):
                self._queue(client, chunk)

    def _queue(self, client: _Client, chunk: bytes) -> None:
        if len(client.pending) + len(chunk) > self._limit:
            self._drop(client)  # it stopped reading; the page reconnects when it can
            return
        client.pending += chunk
        self._flush(client)

    def _flush(self, client: _Client) -> None:
        if client.pending:
            try:
                sent = client.sock.send(client.pending)
            except (BlockingIOError, InterruptedError):
                sent = 0
            except OSError:
                self._drop(client)
                return
            if sent:
                del client.pending[:sent]
                client.last_write = time.monotonic()
        self._watch(client)

    def _watch(self, client: _Client) -> None:
        mask = selectors.EVENT_READ | (selectors.EVENT_WRITE if client.pending else 0)
        if mask == client.mask:
            return
        if client.mask:
            self._selector.modify(client.sock, mask)
        else:
            self._selector.register(client.sock, mask)
        client.mask = mask

    def _drop(self, client: _Client) -> None:
        fd = client.sock.fileno()
        if self._clients.get(fd) is not client:
            return
        del self._clients[fd]
        try:
            self._selector.unregister(client.sock)
        except (KeyError, ValueError):
            pass
        client.sock.close()

    # --- the serving thread -------------------------------------------------------------------

    def _run(self) -> None:
        tick = max(0.05, self._keepalive / 2)
        while True:
            ready = self._selector.select(tick)
            with self._lock:
                if self._closed:
                    self._release()
                    return
                # Wake-ups read before the flag is cleared, so none meant for a later message is lost.
                self._drain_wakeups()
                self._deliver()
                for key, mask in ready:
                    if key.fileobj is self._wake_r:
                        continue
                    client = self._clients.get(key.fd)
                    if client is None:
                        continue
                    if mask & selectors.EVENT_READ and not self._read(client):
                        continue
                    if mask & selectors.EVENT_WRITE:
                        self._flush(client)
                now = time.monotonic()
                for client in list(self._clients.values()):
                    if not client.pending and now - client.last_write >= self._keepalive:
                        self._queue(client, KEEPALIVE)

    def _drain_wakeups(self) -> None:
        try:
            while self._wake_r.recv(4096):
                pass
        except OSError:  # nothing more to read
            pass

    def _read(self, client: _Client) -> bool:
        """A readable stream socket means the client went away (or sent junk, ignored)."""
        try:
            data = client.sock.recv(4096)
        except (BlockingIOError, InterruptedError):
            return True
        except OSError:
            data = b""
        if not data:
            self._drop(client)
            return False
        return True
