"""The index of the outputs listing: each listed record with the stamp of the record file it
was read from and its JSON text, kept in listing order, so a refresh reads only records that
changed and the list's text is a join of texts already made. Not thread-safe: the outputs
library holds its lock around every call.

The index is also kept in a file of the data folder, so that a start reads that one file
instead of every record: a kept record is used only while its record file has the stamp it
was read at, and a kept file that is damaged or of another folder is passed over."""
import bisect
import json
from operator import attrgetter
from pathlib import Path
from typing import Callable, Dict, List, Optional, Tuple

from . import confine
from .files import atomic_write_bytes, read_json
from .shapes import a_list, record, text

# (inode, mtime in ns, size) of a record file; None for an output listed from its file alone.
Stamp = Optional[Tuple[int, int, int]]
_ORDER = attrgetter("order")
_ENCODE = json.JSONEncoder(separators=(",", ":")).encode   # one encoder for every record


KEPT_VERSION = 1
_KEPT_FILE = record(folder=text, entries=a_list)


class Entry:
    __slots__ = ("stamp", "record", "text", "order", "from_record")

    def __init__(self, stamp: Stamp, record: dict, from_record: bool = True):
        self.stamp = stamp
        self.record = record
        self.from_record = from_record   # read from its record file, not made up from the file alone
        self.text = _ENCODE(record).encode("utf-8")
        self.order = (record.get("created") or 0, record["filename"])


class OutputIndex:
    def __init__(self) -> None:
        self.folder: Optional[str] = None   # the folder the entries describe
        self.entries: Dict[str, Entry] = {}
        self._order: Optional[List[Entry]] = []   # oldest first, so a new output is appended; None: to sort
        self._records: Optional[List[dict]] = None
        self._text: Optional[bytes] = None
        self.changes = 0                    # counts every change, so a saved state can be told apart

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
                self._order.append(entry)   # the usual case: a new output, newer than all
            else:
                self._order = None   # sorted once when next asked for, however many came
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
        self.changes += 1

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

    def kept_text(self) -> bytes:
        """The index as its file holds it: the records read from their files, with stamps."""
        rows = [b"[%s,%d,%d,%d,%s]" % (json.dumps(e.record["filename"]).encode("utf-8"), *e.stamp, e.text)
                for e in self._ordered() if e.stamp is not None and e.from_record]
        return (b'{"version":%d,"folder":%s,"entries":[' % (KEPT_VERSION, json.dumps(self.folder).encode("utf-8"))
                + b",".join(rows) + b"]}")


def _kept_row(row) -> bool:
    return (isinstance(row, list) and len(row) == 5 and isinstance(row[0], str)
            and all(type(n) is int for n in row[1:4]) and isinstance(row[4], dict))


def load_kept(path: Path, folder: str, accept: Callable[[str, dict], Optional[dict]],
              log: Callable[[str, str], None]) -> Dict[str, Tuple[Stamp, dict]]:
    """The records the file keeps for `folder`, by name with the stamp each was read at.
    `accept` checks a kept record as one read from its own file would be, or gives None."""
    found = confine.existing_file(path.parent, path.name)
    kept = read_json(found, None, log, expect=_KEPT_FILE) if found else None
    if not kept or kept.get("version") != KEPT_VERSION or kept["folder"] != folder:
        return {}
    out = {}
    for row in kept["entries"]:
        checked = accept(row[0], row[4]) if _kept_row(row) else None
        if checked is not None:
            out[row[0]] = (tuple(row[1:4]), checked)
    return out


def save_kept(path: Path, data: bytes, log: Callable[[str, str], None]) -> bool:
    try:
        atomic_write_bytes(confine.within(path.parent, path.name), data, what="the outputs index")
        return True
    except Exception as err:  # a full disk or a planted link: the next start reads the records
        log("warning", f"cannot keep the outputs index: {getattr(err, 'detail', err)}")
        return False
