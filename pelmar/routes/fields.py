"""Checks of body fields: wrong types give a 400 with a readable detail."""
import base64
import binascii
import unicodedata
from typing import Any, List, Optional
from urllib.parse import urlsplit

from ..media.picture_check import PictureError, PictureLimits, about, check_picture
from ..errors import HttpError
from ..web.router import SMALL_BODY


def text(
    body: dict, key: str, default: Optional[str] = "", max_len: int = 20000, required: bool = False
) -> Optional[str]:
    value = body.get(key)
    if value is None:
        if required:
            raise HttpError(400, f"{key} is required")
        return default
    if not isinstance(value, str):
        raise HttpError(400, f"{key} must be text")
    if len(value) > max_len:
        raise HttpError(400, f"{key} is too long")
    if required and not value.strip():
        raise HttpError(400, f"{key} is required")
    return value


def number(
    body: dict, key: str, default: Optional[float], lo: float, hi: float, integer: bool = False
) -> Optional[float]:
    value = body.get(key)
    if value is None or value == "":
        return default
    if isinstance(value, bool) or not isinstance(value, (int, float, str)):
        raise HttpError(400, f"{key} must be a number")
    try:
        value = float(value)
    except ValueError:
        raise HttpError(400, f"{key} must be a number")
    except OverflowError:  # a whole number beyond any float is out of every range
        raise HttpError(400, f"{key} must be between {lo:g} and {hi:g}")
    if value != value or not lo <= value <= hi:
        raise HttpError(400, f"{key} must be between {lo:g} and {hi:g}")
    return int(value) if integer else value


def time_range(body: dict, start_key: str = "trim_start", end_key: str = "trim_end"):
    """Two optional times in seconds; given both, the end comes after the start."""
    start = number(body, start_key, None, 0, 86400)
    end = number(body, end_key, None, 0, 86400)
    if start is not None and end is not None and end <= start:
        raise HttpError(400, f"{end_key} must be after {start_key}")
    return start, end


def boolean(body: dict, key: str, default: bool = False) -> bool:
    value = body.get(key)
    if value is None:
        return default
    if not isinstance(value, bool):
        raise HttpError(400, f"{key} must be true or false")
    return value


def text_list(body: dict, key: str, max_items: int = 64) -> List[str]:
    value = body.get(key)
    if value is None:
        return []
    if not isinstance(value, list) or len(value) > max_items or not all(isinstance(v, str) for v in value):
        raise HttpError(400, f"{key} must be a list of texts")
    return value


# The largest whole number a page's number holds exactly: a larger one reaches us as another.
SEED_MAX = 2**53 - 1


def seed(body: dict, key: str = "seed") -> Optional[int]:
    """A seed as sent: a whole number from 0 to SEED_MAX, taken exactly (never through a
    float, which would round a long seed to a neighbour and run another picture)."""
    value = body.get(key)
    if value is None or value == "":
        return None
    if isinstance(value, str) and value.isascii() and value.strip().isdigit():
        # Past its digits no text is in range; int() of thousands of them is refused outright.
        value = int(value) if len(value.strip()) <= len(str(SEED_MAX)) else SEED_MAX + 1
    elif isinstance(value, float) and value.is_integer():
        value = int(value)
    if isinstance(value, bool) or not isinstance(value, int) or not 0 <= value <= SEED_MAX:
        raise HttpError(400, f"{key} must be a whole number from 0 to {SEED_MAX}")
    return value


def b64_image(value: Any, key: str, limits: PictureLimits, shown: Optional[str] = None) -> bytes:
    """Base64 picture data, with or without a "data:...;base64," prefix, found whole and
    within the limits before anything decodes it. A refusal of a user's own file names it
    (`shown`) where the field's key would mean nothing to them."""
    if not isinstance(value, str) or not value:
        raise HttpError(400, f"{key} must be a base64 picture")
    if value.startswith("data:"):
        value = value.split(",", 1)[-1]
    try:
        data = base64.b64decode(value.strip(), validate=False)
    except (binascii.Error, ValueError):
        raise HttpError(400, f"{key} is not valid base64")
    checked_picture(data, key, limits, shown)
    return data


def checked_picture(data: bytes, key: str, limits: PictureLimits, shown: Optional[str] = None) -> bytes:
    try:
        check_picture(data, limits)
    except PictureError as err:
        raise HttpError(err.status, about(err, shown) if shown else f"{key}: {err}")
    return data


def path_number(req, key: str = "n") -> int:
    """A shot or reference number from the path: plain decimal digits."""
    value = req.params.get(key, "")
    if not (value.isascii() and value.isdigit()) or len(value) > 6:
        raise HttpError(400, f"{key} must be a whole number")
    return int(value)


def one_of(body: dict, key: str, choices, default: Optional[str] = None) -> Optional[str]:
    value = body.get(key)
    if value is None:
        return default
    if not isinstance(value, str) or value not in choices:  # a list or an object is no choice (nor hashable)
        raise HttpError(400, f"{key} must be one of: " + ", ".join(choices))
    return value


def json_object(body: dict, key: str, required: bool = False) -> Optional[dict]:
    value = body.get(key)
    if value is None and not required:
        return None
    if not isinstance(value, dict):
        raise HttpError(400, f"{key} must be an object")
    return value


# A photo or a saved picture as base64 text: far above any camera's, far below a body that
# would take the server's memory.
MAX_CHARACTER_PICTURE_B64 = 40 * 1024 * 1024
CHARACTER_PICTURE_BODY = MAX_CHARACTER_PICTURE_B64 + SMALL_BODY


def character_picture(body: dict, key: str, limits: PictureLimits, shown: Optional[str] = None) -> bytes:
    value = body.get(key)
    if isinstance(value, str) and len(value) > MAX_CHARACTER_PICTURE_B64:
        limit = f"limit {MAX_CHARACTER_PICTURE_B64 * 3 // 4 // 2**20} MB"
        raise HttpError(413, f"{shown} is too large ({limit})" if shown else f"{key} is too large ({limit})")
    return b64_image(value, key, limits, shown)


def guided_choices(body: dict, max_groups: int = 20) -> dict:
    """The character form's choices: group key to the chosen option's label."""
    choices = json_object(body, "guided_choices") or {}
    if len(choices) > max_groups or not all(isinstance(v, str) and len(v) <= 100 for v in choices.values()):
        raise HttpError(400, "guided_choices must map groups to option labels")
    return choices


def outside_address(url: str) -> str:
    """The address to hand to the desktop's opener, checked and passed as one string. The
    URL parser silently drops tabs, line breaks and leading controls that the opener would
    keep, and then reads the text as a local path; so any of those is refused outright."""
    if any(ch.isspace() or unicodedata.category(ch) == "Cc" for ch in url):
        raise HttpError(400, "The address must not hold spaces or control characters")
    try:
        parts = urlsplit(url)
        host = parts.hostname
    except ValueError:
        raise HttpError(400, "The address is not a valid URL")
    if parts.scheme not in ("http", "https") or not host:
        raise HttpError(400, "Only http and https addresses can be opened")
    return parts.geturl()
