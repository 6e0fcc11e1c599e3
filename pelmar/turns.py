"""Turns at the interpreter for the request threads.

Every connection has a thread of its own, and all of them share one interpreter lock, which a
thread lets go at each read from a socket or the database and must then win back against every
other runnable thread. With two hundred busy connections a request that needs the lock ten
times waits behind two hundred others ten times: a readiness poll takes a second, and a record
held for a millisecond of work is held for a hundred. So a request's work, from its request
line to its answer, runs in one of a few turns (one by default), given in the order asked; the
threads waiting for a turn sleep and compete for nothing, and the one that holds a turn wins
the lock back at once. A thread gives up its turn when it is about to wait (a commit, a child process, another
job, a large body, a slow client) and goes on without one. A turn held longer than `stale`
seconds counts no more, so a wait not known here delays the others by that long at most. Each
kind of request has turns of its own (a lane): the writes, the reads, the short reads of what
is in memory (the readiness poll, the queue) and the page's own files, so none waits behind
another kind; even the lightest take turns, as two hundred threads let loose on the lock at
once would spend their time taking it from each other."""
import threading
import time
from collections import deque
from typing import Deque, Dict, Tuple

_mine = threading.local()


class Turns:
    def __init__(self, count: int, stale: float = 0.1):
        self.count = max(1, count)
        self.stale = stale
        self._lock = threading.Lock()
        self._held: Dict[int, float] = {}  # thread: when it got its turn
        self._waiting: Deque[Tuple[int, threading.Lock]] = deque()
        self._watching = False
        self.given = 0  # turns given so far

    def _free(self, now: float) -> bool:
        if len(self._held) < self.count:
            return True
        return sum(1 for since in self._held.values() if now - since < self.stale) < self.count

    def _hand_over(self) -> None:
        """Free turns go to the first waiting, in order (under the lock)."""
        now = time.monotonic()
        while self._waiting and self._free(now):
            thread, handed = self._waiting.popleft()
            self._held[thread] = now
            self.given += 1
            handed.release()

    def take(self) -> None:
        """Waits for a turn (in the order asked) and holds it until `give_up`."""
        if getattr(_mine, "turns", None) is self:
            return
        me = threading.get_ident()
        with self._lock:
            if not self._waiting and self._free(time.monotonic()):
                self._held[me] = time.monotonic()
                self.given += 1
                _mine.turns = self
                return
            handed = threading.Lock()
            handed.acquire()
            self._waiting.append((me, handed))
            if not self._watching:
                self._watching = True
                threading.Thread(target=self._watch, name="pelmar-turns", daemon=True).start()
        handed.acquire()  # released by the one that hands the turn over
        _mine.turns = self

    def _watch(self) -> None:
        """While requests wait: turns held past the bound count no more (their threads wait on
        something), and what is free goes to the first waiting."""
        while True:
            time.sleep(self.stale / 2)
            with self._lock:
                self._hand_over()
                if not self._waiting:
                    self._watching = False
                    return

    def give_up(self) -> None:
        """Ends the calling thread's turn, if it holds one, and hands it to the first waiting."""
        if getattr(_mine, "turns", None) is not self:
            return
        _mine.turns = None
        with self._lock:
            self._held.pop(threading.get_ident(), None)
            self._hand_over()


def holding() -> bool:
    """Whether the calling thread holds a turn."""
    return getattr(_mine, "turns", None) is not None


def step_aside() -> None:
    """Called before a wait: the calling thread's turn, if it holds one, goes to the next."""
    turns = getattr(_mine, "turns", None)
    if turns is not None:
        turns.give_up()
