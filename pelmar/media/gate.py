"""A counting gate that lets waiters in in the order they came, each taking as many places as
it asks for. (threading.Semaphore lets a newcomer overtake a woken waiter, so under steady load
some waiters starve for seconds.)"""
import threading
from collections import deque
from typing import Deque, Tuple


class FairGate:
    def __init__(self, places: int):
        self.places = places
        self._free = places
        self._lock = threading.Lock()
        self._waiters: Deque[Tuple[int, threading.Lock]] = deque()

    def acquire(self, timeout: float, amount: int = 1) -> bool:
        """False when `amount` places were not free within `timeout` seconds (or never can be)."""
        if amount > self.places:
            return False
        with self._lock:
            if not self._waiters and self._free >= amount:
                self._free -= amount
                return True
            turn = threading.Lock()
            turn.acquire()
            waiter = (amount, turn)
            self._waiters.append(waiter)
        if turn.acquire(timeout=timeout):
            return True
        with self._lock:
            try:
                self._waiters.remove(waiter)
            except ValueError:
                return True  # the places were handed over just as the wait ended
            self._hand_over()  # a large waiter that gave up may have held smaller ones back
            return False

    def release(self, amount: int = 1) -> None:
        with self._lock:
            self._free += amount
            self._hand_over()

    def _hand_over(self) -> None:
        # Places pass straight to the waiters in order; a waiter that doesn't fit yet holds the
        # ones behind it back, so a large request is never overtaken for ever.
        while self._waiters and self._waiters[0][0] <= self._free:
            amount, turn = self._waiters.popleft()
            self._free -= amount
            turn.release()
