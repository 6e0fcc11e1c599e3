"""The desktop's trash, in the freedesktop.org trash layout: the file goes
to files/ and a .trashinfo record with its original place and the deletion time to info/,
so a file manager lists it and can put it back."""
import os
import time
from pathlib import Path
from urllib.parse import quote

from ..errors import HttpError
from ..turns import waits
from .files import DiskFull, move_file

MAX_CLASHES = 10000


class TrashError(HttpError):
    def __init__(self, name: str, reason: str):
        super().__init__(500, f"Could not move {name} to the Trash ({reason}); nothing was deleted")


def _candidates(name: str):
    stem, dot, ext = name.partition(".")
    yield name
    for n in range(2, MAX_CLASHES):
        yield f"{stem}.{n}{dot}{ext}"


class Trash:
    def __init__(self, folder: Path):
        self.folder = folder

    def _reserve(self, info: Path, files: Path, name: str, original: Path):
        """Claims a free name by creating its info record exclusively, as the trash layout
        asks, so two deletions of files with one name never take the same place."""
        text = (
            "[Trash Info]\n"
            f"Path={quote(os.fsencode(os.path.abspath(original)))}\n"
            f"DeletionDate={time.strftime('%Y-%m-%dT%H:%M:%S')}\n"
        ).encode("utf-8")
        for candidate in _candidates(name):
            if (files / candidate).exists() or (files / candidate).is_symlink():
                continue
            record = info / (candidate + ".trashinfo")
            try:
                fd = os.open(record, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
            except FileExistsError:
                continue
            try:
                os.write(fd, text)
                os.fsync(fd)
            except BaseException:
                os.close(fd)
                record.unlink()
                raise
            os.close(fd)
            return candidate, record
        raise OSError("no free name")

    @waits
    def put(self, path: Path) -> str:
        """Moves `path` into the trash and returns the name it has there. When the trash
        cannot take it, nothing changes and the error says why."""
        files, info = self.folder / "files", self.folder / "info"
        try:
            self.folder.mkdir(mode=0o700, parents=True, exist_ok=True)
            files.mkdir(mode=0o700, exist_ok=True)
            info.mkdir(mode=0o700, exist_ok=True)
            name, record = self._reserve(info, files, path.name, path)
        except OSError as err:
            raise TrashError(path.name, err.strerror or str(err))
        try:
            move_file(path, files / name, what=f"the Trash's copy of {path.name}")
        except (OSError, DiskFull) as err:
            record.unlink(missing_ok=True)
            if isinstance(err, DiskFull):
                raise
            raise TrashError(path.name, err.strerror or str(err))
        return name
