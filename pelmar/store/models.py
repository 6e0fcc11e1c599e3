"""Which models are installed: a finished download's mark in models.json, else what the
inventory says of a fresh install."""
from typing import Dict

from .database import Database
from .records import Collection
from .shapes import flag


class InstalledModels:
    def __init__(self, db: Database, log, fresh_install: Dict[str, bool]):
        self._marks = Collection(db, "models", log, flag, legacy="models.json")
        self._fresh = dict(fresh_install)

    def installed(self, key: str) -> bool:
        mark = self._marks.get(key)
        return mark if isinstance(mark, bool) else self._fresh[key]

    def mark_installed(self, key: str) -> None:
        self._marks.put(key, True)
