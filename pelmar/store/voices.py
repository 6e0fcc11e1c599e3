"""Reference recordings of voices: the presets' (made once, made again when damaged) and the
copies kept for saved voices, all in the voices folder of the data folder."""
import os
import re
import stat
import tempfile
import threading
from pathlib import Path
from typing import Callable, Optional

from . import confine
from ..turns import taking
from .files import atomic_write_bytes, saving
from ..media.kinds import AUDIO_EXTS

FOLDER = "voices"
SAVED_VOICE_ID = re.compile(r"^voice_[A-Za-z0-9_-]{1,64}$")  # as new_id("voice_") makes them


def is_wav(path: Path) -> bool:
    """A WAV file with a header and some sound after it (an interrupted or failed write
    leaves an empty or headless file)."""
    try:
        with open(path, "rb") as f:
            head = f.read(12)
        return head[:4] == b"RIFF" and head[8:12] == b"WAVE" and path.stat().st_size > 44
    except OSError:
        return False


def _signature(path: Path) -> Optional[tuple]:
    """What tells a plain file from any other file in its place, or None."""
    try:
        st = os.lstat(path)
    except OSError:
        return None
    return (st.st_dev, st.st_ino, st.st_size, st.st_mtime_ns) if stat.S_ISREG(st.st_mode) else None


class VoiceFiles:
    def __init__(self, data_dir: Path):
        self._root = data_dir
        self.folder = data_dir / FOLDER
        self._making = threading.Lock()  # concurrent first calls wait for the one making a preset
        # The preset recordings found whole, by the file they were: the same file is not read
        # again; any other in its place (changed, damaged, a link) is checked as at first.
        self._whole = {}

    def find(self, name: str) -> Optional[Path]:
        return confine.existing_file(self._root, FOLDER, name)

    def preset(self, preset_id: str, make: Callable[[Path], None]) -> str:
        """The preset's recording as the page names it; `make` writes it to the path given."""
        name = f"preset_{preset_id}.wav"
        known = self._whole.get(name)
        if known is not None and _signature(self.folder / name) == known:
            return f"{FOLDER}/{name}"
        target = confine.within(self._root, FOLDER, name)
        if not is_wav(target):
            with taking(self._making):
                if not is_wav(target):
                    self._make(preset_id, target, make)
        found = _signature(target)
        if is_wav(target) and _signature(target) == found:  # the file read whole is the one known
            self._whole[name] = found
        return f"{FOLDER}/{name}"

    @staticmethod
    def _make(preset_id: str, target: Path, make: Callable[[Path], None]) -> None:
        """Makes the recording under a temporary name, so a half-made one is never found."""
        with saving("a voice preset"):
            target.parent.mkdir(parents=True, exist_ok=True)
            fd, tmp = tempfile.mkstemp(prefix=f".preset_{preset_id}.", suffix=".wav", dir=str(target.parent))
        os.close(fd)
        try:
            make(Path(tmp))
            if not is_wav(Path(tmp)):
                raise OSError(f"the recording of preset {preset_id} came out empty")
            os.replace(tmp, target)
        finally:
            if os.path.exists(tmp):
                os.unlink(tmp)

    def keep_copy(self, source: Path, voice_id: str) -> str:
        """A copy of a saved voice's reference, so the voice outlives its upload."""
        copy = confine.within(self._root, FOLDER, f"{voice_id}{source.suffix.lower()}")
        atomic_write_bytes(copy, source.read_bytes(), what="the voice")
        return f"{FOLDER}/{copy.name}"

    def remove_copy(self, voice_id: str) -> None:
        """Removes a saved voice's copy, found from the voice's id alone: a path stored in its
        record is never followed, so a planted record cannot name some other file."""
        if not isinstance(voice_id, str) or not SAVED_VOICE_ID.match(voice_id):
            return
        for ext in AUDIO_EXTS:
            path = confine.existing_file(self.folder, voice_id + ext)
            if path is not None:
                path.unlink(missing_ok=True)
