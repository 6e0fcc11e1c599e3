"""The JSON text of a list as the page gets it, made once after each change rather than for
every request: a busy page asks for its lists far more often than it changes them."""
import json
import threading
from typing import Any, Callable, Optional


class ListCache:
    def __init__(self) -> None:
        self._lock = threading.Lock()
        self._version = 0
        self._text: Optional[bytes] = None

    def changed(self) -> None:
        """Call once the change is committed."""
        with self._lock:
            self._version += 1
            self._text = None

    def text(self, make: Callable[[], Any]) -> bytes:
        """The JSON text of what `make` gives."""
        return self.made(lambda: json.dumps(make(), separators=(",", ":")).encode("utf-8"))

    def made(self, make: Callable[[], bytes]) -> bytes:
        """The text `make` gives, kept until the next change."""
        with self._lock:
            text, version = self._text, self._version
        if text is not None:
            return text
        text = make()
        with self._lock:
            if self._version == version:  # no change came while it was made
                self._text = text
        return text
