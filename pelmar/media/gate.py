"""A counting gate that lets waiters in in the order they came, each taking as many places as
it asks for. (threading.Semaphore lets a newcomer overtake a woken waiter, so under steady load
some waiters starve for seconds.)

A thread answering a request can bound all its waits at these gates (`waits_within`): it waits
no longer than its deadline, and is turned away at once when the work ahead of it would keep it
waiting longer, judged by how long places have lately been held."""
import threading
import time
from collections import deque
from contextlib import contextmanager
from typing import Deque, Iterator, Optional, Tuple

_deadlines = threading.local()
_RECENT = 0.2  # the weight of the newest hold in the running mean


@contextmanager
def waits_within(seconds: float) -> Iterator[None]:
    """Every wait of the calling thread at a gate ends within `seconds` from now."""
    outer = getattr(_deadlines, "at", None)
    mine = time.monotonic() + seconds
    _deadlines.at = mine if outer is None else min(outer, mine)
    try:
        yield
    finally:
        _deadlines.at = outer


def _deadline() -> Optional[float]:
    return getattr(_deadlines, "at", None)


class FairGate:
    def __init__(self, places: int):
        self.places = places
        self._free = places
        self._lock = threading.Lock()
        self._waiters: Deque[Tuple[int, threading.Lock]] = deque()
        self._hold: Optional[float] = None  # running mean of the seconds a place is held

    def acquire(self, timeout: float, amount: int = 1) -> bool:
        """False when `amount` places were not free within `timeout` seconds (or never can be),
        or within the calling thread's deadline, or when the work ahead would outlast that."""
        if amount > self.places:
            return False
        deadline = _deadline()
        if deadline is not None:
            timeout = min(timeout, deadline - time.monotonic())
        with self._lock:
            if not self._waiters and self._free >= amount:
                self._free -= amount
                return True
            # The expected wait is a mean: those let in are kept to half the time left, so its
            # spread rarely has them refused after all at the end of their wait.
            if deadline is not None and (timeout <= 0 or self._expected_wait(amount) > timeout / 2):
                return False
            turn = threading.Lock()
            turn.acquire()
            waiter = (amount, turn)
            self._waiters.append(waiter)
        if turn.acquire(timeout=max(0.0, timeout)):
            return True
        with self._lock:
            try:
                self._waiters.remove(waiter)
            except ValueError:
                return True  # the places were handed over just as the wait ended
            self._hand_over()  # a large waiter that gave up may have held smaller ones back
            return False

    def _expected_wait(self, amount: int) -> float:
        """Seconds until `amount` places come free after every waiter ahead (under the lock)."""
        if self._hold is None:
            return 0.0
        ahead = sum(wanted for wanted, _ in self._waiters) + amount - self._free
        return max(0, ahead) * self._hold / self.places

    def release(self, amount: int = 1, held_for: Optional[float] = None) -> None:
        with self._lock:
            self._free += amount
            if held_for is not None:
                self._hold = held_for if self._hold is None else self._hold + _RECENT * (held_for - self._hold)
            self._hand_over()

    def _hand_over(self) -> None:
        # Places pass straight to the waiters in order; a waiter that doesn't fit yet holds the
        # ones behind it back, so a large request is never overtaken for ever.
        while self._waiters and self._waiters[0][0] <= self._free:
            amount, turn = self._waiters.popleft()
            self._free -= amount
            turn.release()
