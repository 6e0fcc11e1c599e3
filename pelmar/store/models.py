"""Which models are installed: a finished download's mark in models.json, else what the
inventory says of a fresh install."""
from pathlib import Path
from typing import Dict

from .records import JsonDict
from .shapes import flag


class InstalledModels:
    def __init__(self, root: Path, log, fresh_install: Dict[str, bool]):
        self._marks = JsonDict(root, "models.json", log, flag)
        self._fresh = dict(fresh_install)

    def installed(self, key: str) -> bool:
        mark = self._marks.get(key)
        return mark if isinstance(mark, bool) else self._fresh[key]

    def mark_installed(self, key: str) -> None:
        self._marks.put(key, True)
