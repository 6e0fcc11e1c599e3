"""The request loop. Idle connections wait in one epoll set, and one thread at a time, the
leader, answers each request that has come, one after another, so the interpreter lock passes
between no threads while it does. A request about to wait steps aside (pelmar/turns.py): the
lead passes to a resting thread, or a new one, and the thread that stepped aside finishes its
request alone, hands its connection back and rests. A lead held past `stale` seconds on one
request (a wait nobody announced) passes on as well, so such a wait delays the others by that
long at most."""
import os
import select
import threading
import time
from collections import deque

from .. import turns

_ARMED = select.EPOLLIN | select.EPOLLONESHOT  # one wake-up, then the connection is the loop's
_REST_SECONDS = 60  # a resting thread no lead has come to in this long ends
# While requests wait their turn, the loop looks this often for ones that come first.
_LOOK_SECONDS = 0.005


class Lead:
    """One thread's lead of the loop, from when it is given until it passes on."""

    __slots__ = ("loop", "active", "busy_since")

    def __init__(self, loop: "ServeLoop"):
        self.loop = loop
        self.active = True
        self.busy_since = None  # when the request at work began; None between requests

    def give_up(self) -> None:
        self.loop._pass_on(self)


class Connection:
    __slots__ = ("sock", "address", "handler", "parked_at")

    def __init__(self, sock, address, handler):
        self.sock, self.address, self.handler = sock, address, handler
        self.parked_at = 0.0


class ServeLoop:
    def __init__(self, server, idle_seconds: float, stale: float = 0.1, resting: int = 4):
        self._server = server
        self._idle = idle_seconds  # the most a kept-alive connection waits for its next request
        self._sweep_every = min(0.5, idle_seconds / 8)
        self._swept = self._looked = time.monotonic()
        self.stale = stale
        self._most_resting = resting
        self._epoll = select.epoll()
        self._wake_r, self._wake_w = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)
        self._epoll.register(self._wake_r, select.EPOLLIN)
        self._lock = threading.Lock()
        self._returned = []  # (connection, its next request is in) handed back by other threads
        self._parked = {}  # descriptor: connection waiting for its next request (the leader's)
        self._ready = deque()  # connections whose next request has come (the leader's)
        self._first = deque()  # those of them whose request is answered ahead of the others
        self._resting = []  # [event, the lead it is given] of each resting thread
        self._lead = Lead(self)
        self._closed = False
        self.passed = 0  # leads passed on so far
        self._start(self._lead)
        threading.Thread(target=self._watch, name="pelmar-loop-watch", daemon=True).start()

    # --- any thread -------------------------------------------------------------------------

    def adopt(self, sock, address) -> None:
        """A new connection (from the accepting thread)."""
        self.give_back(Connection(sock, address, self._server.RequestHandlerClass.opened(sock, address, self._server)))

    def give_back(self, conn: Connection, ready: bool = False) -> None:
        with self._lock:
            if not self._closed:
                self._returned.append((conn, ready))
                self._wake()
                return
        self._end(conn)  # the loop is gone

    def close(self) -> None:
        with self._lock:
            self._closed = True
            resting, self._resting = self._resting, []
            self._wake()
        for event, _ in resting:
            event.set()

    def threads_resting(self) -> int:
        with self._lock:
            return len(self._resting)

    def _wake(self) -> None:
        """Wakes the leader from its wait (under the lock, which the descriptor's close takes)."""
        if self._wake_w < 0:
            return
        try:
            os.write(self._wake_w, b"\0")
        except BlockingIOError:  # woken already
            pass

    def _pass_on(self, lead: Lead, stuck_for: float = None) -> None:
        """The lead goes to a resting thread or a new one; with `stuck_for`, only if the request
        at work has taken that long."""
        with self._lock:
            if self._lead is not lead or not lead.active:
                lead.active = False
                return
            if stuck_for is not None and (lead.busy_since is None or time.monotonic() - lead.busy_since < stuck_for):
                return
            lead.active = False
            self.passed += 1
            new = self._lead = Lead(self)
            slot = self._resting.pop() if self._resting else None
            if slot is not None:
                slot[1] = new
        if slot is not None:
            slot[0].set()
        else:
            self._start(new)

    def _start(self, lead: Lead) -> None:
        threading.Thread(target=self._thread, args=(lead,), name="pelmar-loop", daemon=True).start()

    def _thread(self, lead: Lead) -> None:
        while lead is not None:
            self._run(lead)
            lead = self._rest()

    def _rest(self):
        """Waits, among a few resting threads, for a lead to be given; None: this thread ends."""
        with self._lock:
            if self._closed or len(self._resting) >= self._most_resting:
                return None
            slot = [threading.Event(), None]
            self._resting.append(slot)
        slot[0].wait(_REST_SECONDS)
        with self._lock:
            if slot in self._resting:
                self._resting.remove(slot)
            return slot[1]

    def _watch(self) -> None:
        while not self._closed:
            time.sleep(self.stale / 2)
            with self._lock:
                lead = self._lead
            self._pass_on(lead, stuck_for=self.stale)

    # --- the leader -------------------------------------------------------------------------

    def _run(self, lead: Lead) -> None:
        turns.hold(lead)
        try:
            while lead.active:
                if self._closed:
                    self._shut()
                    return
                if self._first:
                    self._serve(self._first.popleft(), lead)
                elif self._ready:
                    if time.monotonic() - self._looked >= _LOOK_SECONDS:
                        self._wait(0)
                    else:
                        self._serve(self._ready.popleft(), lead)
                else:
                    self._wait()
        finally:
            turns.hold(None)

    def _serve(self, conn: Connection, lead: Lead) -> None:
        handler = conn.handler
        lead.busy_since = time.monotonic()
        try:
            handler.handle_one_request()
            keep = not handler.close_connection
        except Exception:
            self._server.handle_error(conn.sock, conn.address)
            keep = False
        with self._lock:
            lead.busy_since = None
            leading = lead.active
        if not keep:
            self._end(conn)
            return
        ready = handler.has_next()
        if not leading:
            self.give_back(conn, ready)
        elif ready:
            self._queue(conn)
        else:
            self._park(conn)

    def _park(self, conn: Connection) -> None:
        fd = conn.sock.fileno()
        conn.parked_at = time.monotonic()
        self._parked[fd] = conn
        try:
            self._epoll.modify(fd, _ARMED)
        except FileNotFoundError:
            self._epoll.register(fd, _ARMED)

    def _wait(self, timeout: float = None) -> None:
        if timeout is None:
            timeout = max(0.0, self._swept + self._sweep_every - time.monotonic())
        events = self._epoll.poll(timeout)
        self._looked = time.monotonic()
        for fd, _ in events:
            if fd == self._wake_r:
                self._take_returned()
            else:
                conn = self._parked.pop(fd, None)
                if conn is not None:
                    self._queue(conn)
        if time.monotonic() >= self._swept + self._sweep_every:
            self._sweep()

    def _take_returned(self) -> None:
        try:
            while os.read(self._wake_r, 4096):
                pass
        except BlockingIOError:
            pass
        with self._lock:
            returned, self._returned = self._returned, []
        for conn, ready in returned:
            if ready:
                self._queue(conn)
            else:
                self._park(conn)

    def _queue(self, conn: Connection) -> None:
        (self._first if conn.handler.comes_first() else self._ready).append(conn)

    def _sweep(self) -> None:
        """Ends the kept-alive connections that have waited too long for their next request."""
        now = self._swept = time.monotonic()
        for fd, conn in list(self._parked.items()):
            if now - conn.parked_at >= self._idle:
                del self._parked[fd]
                self._end(conn)

    def _end(self, conn: Connection) -> None:
        try:
            self._epoll.unregister(conn.sock.fileno())
        except (OSError, ValueError):  # never parked, or closed already
            pass
        try:
            conn.handler.finish()
        except OSError:
            pass
        self._server.shutdown_request(conn.sock)

    def _shut(self) -> None:
        """On the server's close: every connection still here ends, and the loop with them."""
        if self._wake_w < 0:
            return  # a leader before this one shut it already
        self._take_returned()
        for conn in list(self._parked.values()) + list(self._first) + list(self._ready):
            self._end(conn)
        self._parked.clear()
        self._ready.clear()
        self._first.clear()
        with self._lock:
            self._epoll.close()
            os.close(self._wake_r)
            os.close(self._wake_w)
            self._wake_w = -1
