"""Uploaded files: stored under server-made names, found again by id, name or path."""
import os
from pathlib import Path
from typing import Optional, Union

from ..media import ffmpeg
from ..media.picture_check import PICTURE_FORMATS, PictureError, PictureLimits, about, check_picture
from ..media.sniff import sniff
from ..errors import HttpError
from . import confine
from .files import atomic_write_bytes, move_file, saving
from .names import SAFE_NAME, display_name, new_id

# What a refused upload is said not to be, and what the studio reads instead.
KIND_WORDS = {
    "image": f"a picture the studio reads: {PICTURE_FORMATS}",
    "video": "a video the studio reads: MP4, MOV or WebM",
    "audio": "an audio file the studio reads: WAV, MP3, FLAC, OGG, M4A or WebM",
}
FOLDER = "uploads"


class Uploads:
    def __init__(self, data_dir: Path, picture_limits: PictureLimits):
        self._root = data_dir
        self.folder = data_dir / FOLDER
        self.picture_limits = picture_limits

    def _target(self, name: str) -> Path:
        return confine.within(self._root, FOLDER, name)

    def save(self, source: Union[bytes, Path], kind: str, client_name: str = "") -> dict:
        """Checks that the upload (its bytes, or a file of the work folder, which is moved into
        place when kept) is really of `kind` and stores it; the client's file name is never
        used for the stored file, only answered back as `original_name` to show."""
        found = sniff(source[:64] if isinstance(source, bytes) else _head(source))
        upload_id = new_id("up_")
        if found is not None and kind == "audio" and found[1] in (".mp4", ".mov"):
            # Many audio files use a video brand in their MP4 header: ask the file itself.
            target = self._target(upload_id + ".m4a")
            _store(source, target)
            try:
                info = ffmpeg.media_info(target)
            except ffmpeg.MediaError:
                info = {}
            if info.get("has_audio") and not info.get("width"):
                return self._answer(upload_id, target, client_name)
            if isinstance(source, bytes):
                target.unlink()
            else:
                move_file(target, source, what="the upload")
        # A refusal names the user's own file, so they know which one to change.
        shown = display_name(client_name, "The file")
        if found is None or (found[0] != kind and not (found[0] == "webm" and kind in ("video", "audio"))):
            raise HttpError(400, f"{shown} is not {KIND_WORDS.get(kind, kind)}")
        if kind == "image":
            try:
                check_picture(source if isinstance(source, bytes) else source.read_bytes(), self.picture_limits)
            except PictureError as err:
                raise HttpError(err.status, about(err, shown))
        ext = found[1]
        target = self._target(upload_id + ext)
        _store(source, target)
        if kind == "audio" and ext != ".wav" and found[0] == "webm":
            # Browser recordings come as WebM; keep a WAV so every later step reads audio.
            wav = self._target(upload_id + ".wav")
            try:
                ffmpeg.to_wav(target, wav)
            except ffmpeg.MediaError:
                wav.unlink(missing_ok=True)
                raise HttpError(400, "The recording could not be read")
            finally:
                target.unlink()
            target = wav
        return self._answer(upload_id, target, client_name)

    @staticmethod
    def _answer(upload_id: str, target: Path, client_name: str) -> dict:
        return {
            "original_name": display_name(client_name, target.name),
            "upload_id": upload_id,
            "filename": target.name,
            "path": f"uploads/{target.name}",
            "url": f"/api/outputs/{target.name}",
            "size": target.stat().st_size,
        }

    def find(self, ref: str) -> Optional[Path]:
        """By stored file name or by upload id."""
        if not SAFE_NAME.match(ref):
            return None
        direct = confine.existing_file(self._root, FOLDER, ref)
        if direct is not None:
            return direct
        if ref.startswith("up_") and "." not in ref:
            try:
                with os.scandir(self.folder) as entries:
                    for entry in entries:
                        if entry.name.startswith(ref + "."):
                            found = confine.existing_file(self._root, FOLDER, entry.name)
                            if found is not None:
                                return found
            except (FileNotFoundError, NotADirectoryError):
                return None
        return None


def _head(path: Path) -> bytes:
    with open(path, "rb") as f:
        return f.read(64)


def _store(source: Union[bytes, Path], target: Path) -> None:
    if isinstance(source, bytes):
        atomic_write_bytes(target, source, what="the upload")
        return
    with saving("the upload"):
        fd = os.open(source, os.O_RDONLY)
        try:
            os.fchmod(fd, 0o644)
            os.fsync(fd)  # on the disk before its name is given out
        finally:
            os.close(fd)
        target.parent.mkdir(parents=True, exist_ok=True)
    move_file(source, target, what="the upload")
