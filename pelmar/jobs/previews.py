"""How often a running job's preview picture goes out. A job may make a new picture at every
step, and each one is far larger than the rest of its update; the page shows a few a second
at most, so a picture goes out only when it is new and at most PREVIEWS_PER_SECOND times a
second per job. The newest picture held back goes out with the job's next update once the
interval has passed, so the last one shown is never older than the interval."""
from typing import Optional

PREVIEWS_PER_SECOND = 4


class PreviewGate:
    """One job's gate; `now` is a monotonic time in seconds."""

    def __init__(self, per_second: float = PREVIEWS_PER_SECOND):
        self._interval = 1.0 / per_second
        self._shown: Optional[str] = None
        self._waiting: Optional[str] = None
        self._sent_at = float("-inf")

    def take(self, progress: dict, now: float) -> dict:
        """The progress to publish: without its picture unless one is due, with the newest one when it is."""
        out = dict(progress)
        picture = out.pop("preview_b64", None)
        if picture is not None and picture != self._shown:
            self._waiting = picture
        if self._waiting is not None and now - self._sent_at >= self._interval:
            out["preview_b64"] = self._shown = self._waiting
            self._waiting = None
            self._sent_at = now
        return out
