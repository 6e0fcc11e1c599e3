"""The character library's records and the shape every mode reads them in."""
from pathlib import Path

from .records import JsonDict
from .shapes import CHARACTER

REFS_URL = "/api/orbek/characters/refs/"
_FIELDS = ("character_id", "name", "description", "tags", "style", "handle", "references",
           "validation_passed", "validation_issues", "validation_confidence")


def character_library(root: Path, log) -> JsonDict:
    """<data>/characters/characters.json, one record per id; the pictures lie in refs/ beside it."""
    return JsonDict(root, "characters/characters.json", log, CHARACTER)


def public_character(record: dict) -> dict:
    out = {k: record.get(k) for k in _FIELDS}
    out["tags"] = [t for t in (record.get("tags") or []) if isinstance(t, str)]
    out["handle"] = record.get("handle") or ""
    out["style"] = record.get("style") or "realistic"
    out["description"] = record.get("description") or ""
    out["references"] = [r for r in (record.get("references") or [])
                         if isinstance(r, dict) and isinstance(r.get("type"), str) and isinstance(r.get("url"), str)]
    return out
