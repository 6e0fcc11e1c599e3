"""The request loop's turn, as the request code sees it.

All threads share one interpreter lock, which a thread lets go at each read from a socket or
the database and must then win back from every other runnable thread. So one thread at a time,
the loop's leader (web/serve_loop.py), reads the requests of every connection that has one and
works on them one after another: between them the lock passes to no one. A request that is
about to wait (a commit, a child process, another job, a large body, a slow client) steps
aside first: the loop goes on in another thread at once, and this one finishes its request
alone and then rests."""
import threading

_mine = threading.local()


def hold(turn) -> None:
    """Marks the calling thread as the one holding `turn` (None: no turn)."""
    _mine.turn = turn


def holding() -> bool:
    """Whether the calling thread holds the loop's turn: then it must not wait."""
    return getattr(_mine, "turn", None) is not None


def step_aside() -> None:
    """Called before a wait: the loop goes on without the calling thread, if it held the turn."""
    turn = getattr(_mine, "turn", None)
    if turn is not None:
        _mine.turn = None
        turn.give_up()
