"""The event stream hub: one bounded queue per client, so nobody waits for a slow reader."""
import json
import socket
import threading
from collections import deque
from typing import Optional

KEEPALIVE = b": keep-alive\n\n"


def encode_event(event_type: str, data) -> bytes:
    # Unnamed server-sent-event messages: the page reads the type from the JSON itself.
    payload = json.dumps({"type": event_type, "data": data}, separators=(",", ":"))
    return b"data: " + payload.encode("utf-8") + b"\n\n"


class Subscriber:
    def __init__(self, backlog: int):
        self._items = deque()
        self._backlog = backlog
        self._cond = threading.Condition()
        self.closed = False

    def offer(self, chunk: bytes) -> bool:
        """Queues one message; a client that has fallen `backlog` messages behind is closed."""
        with self._cond:
            if self.closed:
                return False
            if len(self._items) >= self._backlog:
                self.closed = True
                self._items.clear()
                self._cond.notify()
                return False
            self._items.append(chunk)
            self._cond.notify()
            return True

    def close(self) -> None:
        with self._cond:
            self.closed = True
            self._cond.notify()

    def take(self, timeout: float) -> Optional[bytes]:
        """The next message, None after `timeout` idle seconds; raises EOFError once closed."""
        with self._cond:
            if not self._items and not self.closed:
                self._cond.wait(timeout)
            if self.closed:
                raise EOFError
            return self._items.popleft() if self._items else None


class EventHub:
    def __init__(self, backlog: int = 256, keepalive_seconds: float = 15.0, log=None):
        self._subs = set()
        self._lock = threading.Lock()
        self._backlog = backlog
        self._keepalive = keepalive_seconds
        self._log = log

    def subscribe(self) -> Subscriber:
        sub = Subscriber(self._backlog)
        with self._lock:
            self._subs.add(sub)
        return sub

    def unsubscribe(self, sub: Subscriber) -> None:
        sub.close()
        with self._lock:
            self._subs.discard(sub)

    def client_count(self) -> int:
        with self._lock:
            return len(self._subs)

    def publish(self, event_type: str, data) -> None:
        chunk = encode_event(event_type, data)
        with self._lock:
            subs = list(self._subs)
        dropped = [s for s in subs if not s.offer(chunk)]
        if dropped:
            with self._lock:
                for s in dropped:
                    self._subs.discard(s)

    def close_all(self) -> None:
        with self._lock:
            subs, self._subs = list(self._subs), set()
        for s in subs:
            s.close()

    def serve(self, handler, first_events=()) -> None:
        """Runs one client's stream on its request thread until it goes away."""
        sub = self.subscribe()
        try:
            handler.send_response(200)
            handler.send_header("Content-Type", "text/event-stream")
            handler.send_header("Cache-Control", "no-cache")
            handler.send_header("Connection", "close")
            handler.send_header("X-Accel-Buffering", "no")
            handler._cors_headers()
            handler.end_headers()
            try:
                handler.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                # A reader that stops reading would block this thread forever on a full socket.
                handler.connection.settimeout(max(30.0, self._keepalive * 2))
            except OSError:
                pass
            handler.wfile.write(b"retry: 1000\n\n" + b"".join(encode_event(t, d) for t, d in first_events))
            while True:
                try:
                    chunk = sub.take(self._keepalive)
                except EOFError:
                    return
                handler.wfile.write(chunk if chunk is not None else KEEPALIVE)
        except OSError:
            return  # the client vanished
        finally:
            self.unsubscribe(sub)
