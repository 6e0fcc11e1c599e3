"""The character library's records, their reference pictures, and the shape every mode reads
them in."""
import re
from pathlib import Path
from typing import Callable, List, Optional

from ..errors import HttpError
from . import confine
from .files import atomic_write_bytes
from .names import SAFE_NAME, new_id
from .database import Database
from .records import Collection, RecordResource
from .shapes import CHARACTER

REFS_URL = "/api/orbek/characters/refs/"
_FIELDS = (
    "character_id",
    "name",
    "description",
    "tags",
    "style",
    "handle",
    "references",
    "validation_passed",
    "validation_issues",
    "validation_confidence",
)
# A reference's number within its character's set, fixed by its angle: the library's four
# slots first, then the three-quarter view that "Save as Character" can also give.
REF_NUMBERS = {"front": 1, "back": 2, "profile": 3, "closeup": 4, "three_quarter": 5}
REF_TYPES = {n: t for t, n in REF_NUMBERS.items()}
_NOT_HANDLE = re.compile(r"[^a-z0-9_]")


def character_library(db: Database, log) -> Collection:
    """One record per id; the pictures lie in <data>/characters/refs/."""
    return Collection(db, "characters", log, CHARACTER, legacy="characters/characters.json")


def to_handle(text: str) -> str:
    """The @-mention name: lower case, letters, digits and underscores, at most 30."""
    return _NOT_HANDLE.sub("", (text or "").lower())[:30]


def public_character(record: dict) -> dict:
    out = {k: record.get(k) for k in _FIELDS}
    out["tags"] = [t for t in (record.get("tags") or []) if isinstance(t, str)]
    out["handle"] = record.get("handle") or ""
    out["style"] = record.get("style") or "realistic"
    out["description"] = record.get("description") or ""
    out["references"] = [
        r
        for r in (record.get("references") or [])
        if isinstance(r, dict) and isinstance(r.get("type"), str) and isinstance(r.get("url"), str)
    ]
    out["validation_passed"] = record.get("validation_passed") or 0
    out["validation_issues"] = [t for t in (record.get("validation_issues") or []) if isinstance(t, str)]
    out["validation_confidence"] = record.get("validation_confidence") or 0
    return out


def write_reference(root: Path, data: bytes, ext: str, angle: str) -> dict:
    """Stores a reference picture under a fresh server-made name (never the character's id
    or name) and returns the reference record."""
    name = f"ref_{new_id('')}_{angle}{ext}"
    atomic_write_bytes(confine.within(root, "characters", "refs", name), data, what="the character")
    return {"type": angle, "url": REFS_URL + name, "shot_number": REF_NUMBERS.get(angle, 0)}


def reference_path(root: Path, ref: dict) -> Optional[Path]:
    """The stored file of a reference, when its address is one of ours."""
    url = ref.get("url") if isinstance(ref, dict) else None
    if not isinstance(url, str) or not url.startswith(REFS_URL):
        return None
    name = url[len(REFS_URL) :]
    if not SAFE_NAME.match(name) or ".." in name:
        return None
    return confine.existing_file(root, "characters", "refs", name)


def remove_references(root: Path, refs: List[dict]) -> None:
    for ref in refs:
        path = reference_path(root, ref)
        if path is not None:
            path.unlink(missing_ok=True)


def with_reference(references: List[dict], ref: dict) -> List[dict]:
    """The list with `ref` in place of the one of its angle, or added."""
    kept = [r for r in references if r.get("type") != ref["type"]]
    at = next((i for i, r in enumerate(references) if r.get("type") == ref["type"]), len(kept))
    return kept[:at] + [ref] + kept[at:]


def change_character(records: Collection, character_id: str, edit: Callable[[dict], None]) -> dict:
    """Runs `edit` on a copy of the record and stores it (a reference added while the name
    changes keeps both); an unknown id is not found (404)."""
    try:
        return records.change(RecordResource(records, "Character not found").find(character_id), edit)
    except KeyError:  # deleted meanwhile
        raise HttpError(404, "Character not found")


def delete_character(records: Collection, character_id: str) -> dict:
    return RecordResource(records, "Character not found").delete(character_id)
