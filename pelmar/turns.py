"""The request loop's turn, as the request code sees it.

All threads share one interpreter lock, which a thread lets go at each read from a socket or
the database and must then win back from every other runnable thread. So one thread at a time,
the loop's leader (web/serve_loop.py), reads the requests of every connection that has one and
works on them one after another: between them the lock passes to no one. A request that is
about to wait (a commit, a child process, another job, a large body, a slow client) steps
aside first: the loop goes on in another thread at once, and this one finishes its request
alone and then rests.

The store's and media's entry points that may wait step aside themselves (`waits`, `taking`),
so a route that calls them needs no word of its own."""
import functools
import threading
from contextlib import contextmanager

_mine = threading.local()


def hold(turn) -> None:
    """Marks the calling thread as the one holding `turn` (None: no turn)."""
    _mine.turn = turn


def holding() -> bool:
    """Whether the calling thread holds the loop's turn: then it must not wait."""
    return getattr(_mine, "turn", None) is not None


def step_aside() -> None:
    """Called before a wait: the loop goes on without the calling thread, if it held the turn.
    When the turn cannot pass (no thread could be started) the caller keeps it, and the next
    step aside tries again."""
    turn = getattr(_mine, "turn", None)
    if turn is not None:
        _mine.turn = None
        if not turn.give_up():
            _mine.turn = turn


def waits(fn):
    """Marks a function that may wait (a disk write, a child process, a zip of many files):
    its caller steps aside first."""

    @functools.wraps(fn)
    def stepping_aside(*args, **kwargs):
        step_aside()
        return fn(*args, **kwargs)

    return stepping_aside


@contextmanager
def taking(lock):
    """Holds `lock`; when another thread has it, the caller steps aside before waiting."""
    if not lock.acquire(blocking=False):
        step_aside()
        lock.acquire()
    try:
        yield
    finally:
        lock.release()
