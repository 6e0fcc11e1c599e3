"""The index of the outputs listing: each listed record with the inode of its file and its
JSON text, kept in listing order, so a refresh reads only the records of files new to it and
the list's text is a join of texts already made. Not thread-safe: the outputs
library holds its lock around every call."""
import bisect
import json
from operator import attrgetter
from typing import Dict, List, Optional

# The inode of the output's file: a file put in another's place is read again.
Stamp = int
_ORDER = attrgetter("order")
_ENCODE = json.JSONEncoder(separators=(",", ":")).encode  # one encoder for every record


class Entry:
    __slots__ = ("stamp", "record", "text", "order")

    def __init__(self, stamp: Stamp, record: dict):
        self.stamp = stamp
        self.record = record
        self.text = _ENCODE(record).encode("utf-8")
        self.order = (record.get("created") or 0, record["filename"])


class OutputIndex:
    def __init__(self) -> None:
        self.folder: Optional[str] = None  # the folder the entries describe
        self.entries: Dict[str, Entry] = {}
        self._order: Optional[List[Entry]] = []  # oldest first, so a new output is appended; None: to sort
        self._records: Optional[List[dict]] = None
        self._text: Optional[bytes] = None

    def reset(self, folder: str) -> None:
        self.folder = folder
        self.entries = {}
        self._order = []
        self._changed()

    def put(self, name: str, entry: Entry) -> None:
        replaced = self.entries.get(name) is not None
        self.entries[name] = entry
        if self._order is not None:
            if not replaced and (not self._order or self._order[-1].order < entry.order):
                self._order.append(entry)  # the usual case: a new output, newer than all
            else:
                self._order = None  # sorted once when next asked for, however many came
        self._changed()

    def drop(self, name: str) -> None:
        old = self.entries.pop(name, None)
        if old is not None:
            if self._order is not None:
                self._order.pop(bisect.bisect_left(self._order, old.order, key=_ORDER))
            self._changed()

    def _ordered(self) -> List[Entry]:
        if self._order is None:
            self._order = sorted(self.entries.values(), key=_ORDER)
        return self._order

    def _changed(self) -> None:
        self._records = self._text = None

    def records(self) -> List[dict]:
        """Newest first; the same list object until something changes."""
        if self._records is None:
            self._records = [e.record for e in reversed(self._ordered())]
        return self._records

    def text(self) -> bytes:
        """{"outputs": [...]} as JSON text, made again only after a change."""
        if self._text is None:
            self._text = b'{"outputs":[' + b",".join([e.text for e in reversed(self._ordered())]) + b"]}"
        return self._text
