"""The request loop. Idle connections wait in one epoll set, and one thread at a time, the
leader, answers each request that has come, one after another, so the interpreter lock passes
between no threads while it does. A request about to wait steps aside (pelmar/turns.py): the
lead passes to a resting thread, or a new one, and the thread that stepped aside finishes its
request alone, hands its connection back and rests. A lead held past `stale` seconds on one
request (a wait nobody announced) passes on as well, so such a wait delays the others by that
long at most, and one that held it for `HELD_TOO_LONG` is logged (and fails the tests).

The lead is never lost: a thread is started before the lead leaves the one that has it, so
when none can be started the leader goes on, and a later hand-over tries again. A failure of
the loop's own code is logged and the loop goes on. With nothing at work the loop's threads
sleep until a connection stirs."""
import os
import select
import sys
import threading
import time
import traceback
from collections import deque
from threading import Event, Thread

from .. import logline, turns

_ARMED = select.EPOLLIN | select.EPOLLONESHOT  # one wake-up, then the connection is the loop's
_REST_SECONDS = 60  # a resting thread no lead has come to in this long ends
# While requests wait their turn, the loop looks this often for ones that come first.
_LOOK_SECONDS = 0.005
# A request that held the lead this long before stepping aside (a wait nobody announced) is
# logged: the requests behind it waited a tenth of a second for it.
HELD_TOO_LONG = 2.0
_AFTER_FAILURE = 0.05  # the pause after a failure of the loop's own code, so none can spin


class Lead:
    """One thread's lead of the loop, from when it is given until it passes on."""

    __slots__ = ("loop", "active", "busy_since", "conn", "taken", "thread", "where", "passing")

    def __init__(self, loop: "ServeLoop"):
        self.loop = loop
        self.active = True
        self.busy_since = None  # when the request at work began; None between requests
        self.conn = None  # the connection of that request
        self.taken = False  # the watch passed the lead on from that request, which had not stepped aside
        self.thread = None  # the thread that leads
        self.where = ""  # where that request was when the watch passed the lead on
        self.passing = False  # a thread to take the lead is being started

    def give_up(self) -> bool:
        return self.loop._pass_on(self)


class Connection:
    __slots__ = ("sock", "address", "handler", "parked_at", "served")

    def __init__(self, sock, address, handler):
        self.sock, self.address, self.handler = sock, address, handler
        self.parked_at = 0.0
        self.served = False  # a request of it has been answered (or is being)


class ServeLoop:
    def __init__(self, server, idle_seconds: float, stale: float = 0.1, resting: int = 4, log=None):
        self._server = server
        self._log = log or (lambda level, message: None)
        self._idle = idle_seconds  # the most a kept-alive connection waits for its next request
        self._sweep_every = min(0.5, idle_seconds / 8)
        self._swept = self._looked = time.monotonic()
        self.stale = stale
        self._most_resting = resting
        self._epoll = select.epoll()
        self._wake_r, self._wake_w = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)
        self._epoll.register(self._wake_r, select.EPOLLIN)
        self._lock = threading.Lock()
        self._returned = []  # (connection, its next request is in, it is over the limit) from other threads
        self._parked = {}  # descriptor: connection waiting for its next request, oldest first (the leader's)
        self._ready = deque()  # connections whose next request has come (the leader's)
        self._first = deque()  # those of them whose request is answered ahead of the others
        self._resting = []  # [event, the lead it is given] of each resting thread
        self._claims = 0  # connections over the limit on their way in, each ending an idle one
        self._taking = 0  # idle connections the leader has taken back and is parking
        self._at_work = Event()  # set while a request may be at work: the watch looks only then
        self._failed_starts = 0  # threads that would not start since one last did
        self._closed = False
        self.passed = 0  # leads passed on so far
        # (request line, seconds, where it waited) of each that held the lead `HELD_TOO_LONG`
        self.unannounced = []
        self._lead = Lead(self)
        first = [Event(), self._lead]
        first[0].set()
        if not self._start_thread(first):
            raise RuntimeError("the request loop could not start its first thread")
        Thread(target=self._watch, name="pelmar-loop-watch", daemon=True).start()

    # --- any thread -------------------------------------------------------------------------

    def adopt(self, sock, address, make_room: bool = False) -> None:
        """A new connection (from the accepting thread); with `make_room`, one over the limit,
        for which the oldest idle connection gives way (see `claim_room`)."""
        handler = self._server.RequestHandlerClass.opened(sock, address, self._server)
        self.give_back(Connection(sock, address, handler), make_room=make_room)

    def claim_room(self) -> bool:
        """When every connection the server may hold is open: whether an idle one (one that
        has sent nothing yet, or is kept alive between requests) can give way to a new one."""
        with self._lock:
            # Those handed back but not yet parked by the leader are idle too (counted twice
            # for a moment at most, which only ends in the 503 a refusal gives anyway).
            idle = len(self._parked) + self._taking + sum(1 for _, ready, over in self._returned if not (ready or over))
            if self._closed or idle <= self._claims:
                return False
            self._claims += 1
            return True

    def give_back(self, conn: Connection, ready: bool = False, make_room: bool = False) -> None:
        with self._lock:
            if not self._closed:
                self._returned.append((conn, ready, make_room))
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
        self._at_work.set()  # the watch sees the close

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

    def _pass_on(self, lead: Lead, stuck_for: float = None) -> bool:
        """The lead goes to a resting thread or a new one; with `stuck_for`, only if the request
        at work has taken that long. Answers whether `lead` no longer leads: a new thread is
        started before the lead leaves it, so when none can be, it leads on."""
        with self._lock:
            if self._lead is not lead or not lead.active:
                lead.active = False
                held = self._held(lead)  # a request the watch took the lead from steps aside now
                slot = None
            elif stuck_for is not None and not self._stuck(lead, stuck_for):
                return False
            else:
                slot = self._resting.pop() if self._resting else None
                held = self._hand(lead, slot, stuck_for) if slot is not None else None
                if slot is None:
                    slot = [Event(), None]  # for a thread started below
                    lead.passing = True  # the watch waits for this start rather than make another
                else:
                    slot[0].set()
                    slot = None
        self._note(held)
        if slot is None:
            return True
        started = self._start_thread(slot)
        with self._lock:
            lead.passing = False
            if not started:
                return False
            passed = self._lead is not lead or not lead.active
            if not passed and (stuck_for is None or self._stuck(lead, stuck_for)):
                held, passed = self._hand(lead, slot, stuck_for), True
            elif not self._closed:
                self._resting.append(slot)  # passed on meanwhile: the new thread rests
                slot = None
        if slot is not None:
            slot[0].set()  # its lead, or None after the close: it ends
        self._note(held)
        return passed

    def _stuck(self, lead: Lead, seconds: float) -> bool:
        return lead.busy_since is not None and not lead.passing and time.monotonic() - lead.busy_since >= seconds

    def _hand(self, lead: Lead, slot: list, stuck_for):
        """Under the lock: the lead leaves `lead` for the thread waiting on `slot`."""
        lead.active = False
        self.passed += 1
        new = self._lead = Lead(self)
        slot[1] = new
        if stuck_for is None:
            return None
        lead.taken = True
        frame = sys._current_frames().get(lead.thread)
        lead.where = " < ".join(
            f"{os.path.basename(f.filename)}:{f.lineno} {f.name}"
            for f in reversed(traceback.extract_stack(frame)[-4:] if frame is not None else [])
        )
        return self._held(lead)

    def _held(self, lead: Lead):
        """Under the lock: (request line, seconds) when the request the watch took the lead
        from has held it `HELD_TOO_LONG` by now (it steps aside or ends); else None."""
        if not lead.taken or lead.busy_since is None:
            return None
        held = time.monotonic() - lead.busy_since
        if held < HELD_TOO_LONG:
            return None
        lead.taken = False
        line = lead.conn.handler.request_line if lead.conn is not None else ""
        self.unannounced.append((line, held, lead.where))
        return line, held, lead.where

    def _note(self, held) -> None:
        if held is not None:
            line, seconds, where = held
            self._log(
                "warning",
                f"a request held the request loop for {seconds:.1f} s without stepping aside "
                f"(every other request waited): {logline.clip(line)}, at {where}",
            )

    def _start_thread(self, slot: list) -> bool:
        """A loop thread that waits on `slot` for its lead; False (logged) when none can start."""
        try:
            Thread(target=self._thread, args=(slot,), name="pelmar-loop", daemon=True).start()
        except Exception as err:  # a thread limit, want of memory
            self._failed_starts += 1
            if self._failed_starts == 1:
                self._log(
                    "error",
                    f"the request loop could not start a thread ({err}): "
                    "the thread leading it goes on, and the next hand-over tries again",
                )
            return False
        if self._failed_starts:
            failed, self._failed_starts = self._failed_starts, 0
            self._log("info", f"the request loop started a thread again, after {failed} that would not start")
        return True

    def _thread(self, slot: list) -> None:
        lead = self._await(slot)
        while lead is not None:
            try:
                self._run(lead)
            except Exception:
                self._failed("the request loop")
                if lead.active and not self._closed:
                    continue  # it still leads: the loop goes on
            lead = self._rest()

    def _failed(self, what: str) -> None:
        self._log("error", f"{what} failed and goes on: {traceback.format_exc()}")
        time.sleep(_AFTER_FAILURE)

    def _rest(self):
        """Waits, among a few resting threads, for a lead to be given; None: this thread ends."""
        with self._lock:
            if self._closed or len(self._resting) >= self._most_resting:
                return None
            slot = [Event(), None]
            self._resting.append(slot)
        return self._await(slot)

    def _await(self, slot: list):
        if not slot[0].wait(_REST_SECONDS):
            with self._lock:
                if slot in self._resting:
                    self._resting.remove(slot)
                    return None
            slot[0].wait()  # taken meanwhile: its lead is on the way
        return slot[1]

    def _watch(self) -> None:
        while not self._closed:
            try:
                self._at_work.wait()  # nothing at work: nothing to look at
                time.sleep(self.stale / 2)
                with self._lock:
                    lead = self._lead
                if lead.busy_since is None:
                    self._at_work.clear()
                    if self._lead.busy_since is None:  # looked at again: a request that began meanwhile sets it
                        continue
                    self._at_work.set()
                self._pass_on(lead, stuck_for=self.stale)
            except Exception:
                self._failed("the request loop's watch")

    # --- the leader -------------------------------------------------------------------------

    def _run(self, lead: Lead) -> None:
        lead.thread = threading.get_ident()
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
        conn.served = True
        lead.conn = conn
        lead.busy_since = time.monotonic()
        if not self._at_work.is_set():
            self._at_work.set()
        try:
            handler.handle_one_request()
            keep = not handler.close_connection
        except Exception:
            self._server.handle_error(conn.sock, conn.address)
            keep = False
        with self._lock:
            held = self._held(lead)
            lead.busy_since = lead.conn = None
            lead.taken = False
            leading = lead.active
        self._note(held)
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
            # Only kept-alive connections need the sweep: with none, the leader sleeps until one stirs.
            timeout = max(0.0, self._swept + self._sweep_every - time.monotonic()) if self._parked else -1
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
            self._claims -= sum(1 for _, _, over in returned if over)
            self._taking = sum(1 for _, ready, over in returned if not (ready or over))
        for conn, ready, over in returned:
            if over and not self._give_way():
                self._refuse(conn)
            elif ready:
                self._queue(conn)
            else:
                self._park(conn)
        with self._lock:
            self._taking = 0

    def _give_way(self) -> bool:
        """Ends the oldest idle connection for one over the limit: one that has sent nothing
        before one kept alive between requests. False when none is idle."""
        parked = self._parked
        oldest = next((c for c in parked.values() if not c.served), None) or next(iter(parked.values()), None)
        if oldest is None:
            return False
        del parked[oldest.sock.fileno()]
        self._end(oldest)
        return True

    def _refuse(self, conn: Connection) -> None:
        """A connection over the limit that no idle one could give way to: answered 503."""
        try:
            self._epoll.unregister(conn.sock.fileno())
        except (OSError, ValueError):
            pass
        self._server.connections.release(conn.sock)
        self._server.connections.refuse(conn.sock)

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
