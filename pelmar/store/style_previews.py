"""The preview picture kept with each installed style, one PNG per style key."""
from pathlib import Path
from typing import Optional

from . import confine
from .files import atomic_write_bytes


class StylePreviews:
    def __init__(self, data_dir: Path):
        self._root = data_dir

    def _name(self, key: str) -> str:
        return f"{key}.png"

    def put(self, key: str, png: bytes) -> None:
        atomic_write_bytes(
            confine.within(self._root, "styles", "previews", self._name(key)), png, what="the style's preview"
        )

    def path(self, key: str) -> Optional[Path]:
        return confine.existing_file(self._root, "styles", "previews", self._name(key))

    def remove(self, key: str) -> None:
        path = self.path(key)
        if path is not None:
            path.unlink(missing_ok=True)
