"""A request's header fields, read by hand. The standard library builds a whole e-mail message
from them (a parser, a policy, a lower-cased pass over every field at each lookup), several
times the work of the rest of a small answer."""
import re
from typing import List, Optional, Tuple

MAX_LINE = 65536
MAX_FIELDS = 100
# A field line: a name of visible characters but the colon, then its value. A line with
# anything else before its colon (a blank, say) is no field.
_FIELD = re.compile(r"([!-9;-~]+):[ \t]*(.*?)[ \t]*\Z", re.S)


class HeadTooLarge(Exception):
    """A field line over MAX_LINE, or more than MAX_FIELDS of them."""


class RequestHeaders:
    """A request's fields in the order sent, looked up by name whatever its case."""

    __slots__ = ("_fields", "_first", "malformed")

    def __init__(self, fields: List[Tuple[str, str]], malformed: bool = False):
        self._fields = fields
        self._first = {}
        for name, value in fields:
            self._first.setdefault(name.lower(), value)
        # A line that is no field was among them: where the head (and so the body) ends may
        # be read another way by whatever else sees these bytes.
        self.malformed = malformed

    def get(self, name: str, default=None) -> Optional[str]:
        """The field's first value."""
        return self._first.get(name.lower(), default)

    def get_all(self, name: str, default=None) -> Optional[List[str]]:
        key = name.lower()
        found = [value for field, value in self._fields if field.lower() == key]
        return found or default

    def settle(self, name: str, value: str) -> None:
        """Makes `value` what a lookup of the field answers (one value, however often sent)."""
        self._first[name.lower()] = value


def read_headers(rfile) -> RequestHeaders:
    """Reads the fields up to the blank line that ends the head. A folded line (one that
    starts with a blank) is joined to the field before it by a space."""
    lines = []
    while True:
        line = rfile.readline(MAX_LINE + 1)
        if len(line) > MAX_LINE:
            raise HeadTooLarge("Line too long")
        if line in (b"\r\n", b"\n", b""):
            break
        lines.append(line)
        if len(lines) > MAX_FIELDS:
            raise HeadTooLarge("Too many headers")
    fields: List[Tuple[str, str]] = []
    malformed = False
    for raw in lines:
        text = raw.decode("latin-1").rstrip("\r\n")
        if text[:1] in (" ", "\t"):
            if not fields:
                malformed = True
                continue
            name, value = fields[-1]
            fields[-1] = (name, (value + " " + text.strip(" \t")).strip(" \t"))
            continue
        match = _FIELD.match(text)
        if match is None:
            malformed = True
            continue
        fields.append((match.group(1), match.group(2)))
    return RequestHeaders(fields, malformed)
