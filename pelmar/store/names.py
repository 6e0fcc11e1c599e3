"""Names the server makes, and the checks on names and paths the page sends back."""
import re
import secrets
import time
import unicodedata

from ..errors import HttpError

MAX_SHOWN_NAME = 120
_DIRECTION_MARKS = frozenset("\u061c\u200e\u200f\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069")

# Server-made names use only these characters, so they are safe in paths and in
# addresses that the page builds without encoding.
SAFE_NAME = re.compile(r"^[A-Za-z0-9_][A-Za-z0-9_.-]{0,199}$")


def display_name(client_name: str, fallback: str) -> str:
    """A client's file name as a plain base name to show: no folders or drive, no control or
    direction-changing characters (which could make "exe.mp4" read as something else)."""
    base = re.split(r"[\\/:]", client_name or "")[-1]
    base = "".join(ch for ch in base if unicodedata.category(ch) != "Cc" and ch not in _DIRECTION_MARKS)
    base = base.strip().lstrip(".").strip()
    return base[:MAX_SHOWN_NAME] or fallback


def new_name(prefix: str, ext: str) -> str:
    stamp = time.strftime("%Y%m%d_%H%M%S", time.localtime())
    return f"{prefix}_{stamp}_{secrets.token_hex(4)}{ext}"


def new_id(prefix: str) -> str:
    return f"{prefix}{secrets.token_hex(8)}"


def check_name(name) -> str:
    """A single file name from the page: no separators, no "..", nothing hidden."""
    if not isinstance(name, str) or not SAFE_NAME.match(name) or ".." in name:
        raise HttpError(400, "Invalid file name")
    return name


def split_reference(ref) -> tuple:
    """Splits a path the page sends back ("generations/<name>", "uploads/<name>", a bare
    name) into (folder or "", name); anything else (absolute, "..", backslashes, drive
    letters, deeper paths) is refused."""
    if not isinstance(ref, str) or not ref or len(ref) > 300:
        raise HttpError(400, "Invalid path")
    if "\\" in ref or "\x00" in ref or ":" in ref or ref.startswith("/"):
        raise HttpError(400, "Invalid path")
    parts = ref.split("/")
    if len(parts) == 1:
        return "", check_name(parts[0])
    if len(parts) == 2:
        return check_name(parts[0]), check_name(parts[1])
    raise HttpError(400, "Invalid path")
