"""The JSON text of a list (or a record) as the page gets it, made once after each change rather
than for every request: a busy page asks for its lists far more often than it changes them."""
import json
import threading
from collections import OrderedDict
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


class TextsByKey:
    """The JSON text of single records as the page gets them (a project by its id), each
    kept until that record changes: a few records at a time, none larger than `largest`."""

    def __init__(self, most: int = 32, largest: int = 1024 * 1024) -> None:
        self._lock = threading.Lock()
        self._most = most
        self._largest = largest
        self._changes = 0  # every change of any record: a text made across one is not kept
        self._texts: "OrderedDict[str, bytes]" = OrderedDict()

    def changed(self, key: str) -> None:
        """Call once the change is committed."""
        with self._lock:
            self._changes += 1
            self._texts.pop(key, None)

    def made(self, key: str, make: Callable[[], Any]) -> bytes:
        """The JSON text of what `make` gives for the record."""
        with self._lock:
            text, changes = self._texts.get(key), self._changes
            if text is not None:
                self._texts.move_to_end(key)
                return text
        text = json.dumps(make(), separators=(",", ":")).encode("utf-8")
        if len(text) <= self._largest:
            with self._lock:
                if self._changes == changes:
                    self._texts[key] = text
                    while len(self._texts) > self._most:
                        self._texts.popitem(last=False)
        return text
