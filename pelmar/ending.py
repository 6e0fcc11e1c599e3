"""Whatever ends the server leaves its cause in the log, which the host keeps: a fatal signal
(the interpreter's fault handler writes every thread's stack), a signal that stops it, an
uncaught exception of any thread, and why its serving returned. A kill -9 leaves nothing
here: the host logs the signal its server ended by."""
import faulthandler
import signal
import sys
import threading
import traceback
from typing import Optional

from . import logline

# Signals that end the server in order: its records are closed, its children end with it.
_STOPPING = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)

stopped_by: Optional[str] = None  # the signal that stopped the server, once one has


def arm() -> None:
    faulthandler.enable(file=sys.stderr, all_threads=True)
    threading.excepthook = _thread_failed
    sys.excepthook = _failed
    for number in _STOPPING:
        signal.signal(number, _stop)


def _say(line: str) -> None:
    try:
        logline.write(line)
    except Exception:  # the error stream is gone: nothing is left to tell
        pass


def _stop(number, frame) -> None:
    global stopped_by
    stopped_by = signal.Signals(number).name
    _say(f"pelmar: {stopped_by} received: stopping")
    raise SystemExit(0)


def _tell(what: str, kind, value, trace) -> None:
    _say(f"pelmar: {what}: {kind.__name__}: {value}")
    for block in traceback.format_exception(kind, value, trace):
        for line in block.rstrip("\n").split("\n"):
            _say(f"  {line}")


def _thread_failed(args) -> None:
    if args.exc_type is SystemExit:
        return
    name = args.thread.name if args.thread is not None else "a thread"
    _tell(f"uncaught exception in thread {name}", args.exc_type, args.exc_value, args.exc_traceback)


def _failed(kind, value, trace) -> None:
    _tell("uncaught exception", kind, value, trace)


def why_serving_ended(err: Optional[BaseException]) -> str:
    """The reason `serve_forever` returned, for the server's last log lines."""
    if isinstance(err, KeyboardInterrupt) or stopped_by is not None:
        return f"stopped by {stopped_by or 'SIGINT'}"
    if isinstance(err, SystemExit):
        return f"asked to exit ({err.code})"
    if err is not None:
        return f"{type(err).__name__}: {err}"
    return "the listening loop returned"
