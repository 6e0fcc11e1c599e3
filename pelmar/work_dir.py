"""The work folder (tmp/ in the data folder): job and retouch scratch files. At start it is
cleared of what an earlier run left, except files a running process still holds open (an
encoder of an earlier server that is still writing, say): removing those would pull the
file from under it."""
import os
from pathlib import Path
from typing import Callable, Set, Tuple

FileKey = Tuple[int, int]  # (device, inode)


def held_files() -> Set[FileKey]:
    """Every file some process of this machine has open, as far as /proc shows; processes
    of other users are not readable and are passed over."""
    held: Set[FileKey] = set()
    try:
        pids = [p for p in os.listdir("/proc") if p.isdigit()]
    except OSError:
        return held
    for pid in pids:
        fd_dir = f"/proc/{pid}/fd"
        try:
            fds = os.listdir(fd_dir)
        except OSError:
            continue
        for fd in fds:
            try:
                st = os.stat(f"{fd_dir}/{fd}")
            except OSError:
                continue
            held.add((st.st_dev, st.st_ino))
    return held


def clear_work_dir(folder: Path, log: Callable[[str, str], None]) -> None:
    folder.mkdir(parents=True, exist_ok=True)
    with os.scandir(folder) as entries:
        if next(entries, None) is None:
            return
    held = held_files() if os.path.isdir("/proc") else set()
    kept = 0
    for top, dirs, files in os.walk(folder, topdown=False):
        for name in files + [d for d in dirs if os.path.islink(os.path.join(top, d))]:
            path = os.path.join(top, name)
            try:
                st = os.lstat(path)
                if (st.st_dev, st.st_ino) in held:
                    kept += 1
                    continue
                os.unlink(path)
            except OSError:
                # Where open files cannot be removed (Windows), that alone spares them.
                kept += 1
        if top != str(folder):
            try:
                os.rmdir(top)
            except OSError:
                pass  # still holds a kept file
    if kept:
        log("warning", f"kept {kept} file(s) in the work folder that another process still uses")
