"""Readiness, graphics-card figures, memory flush, component checks, settings, model
unloads and opening outside addresses."""
import os
import platform
import shutil
import subprocess
import threading

from ..media import ffmpeg
from ..errors import HttpError
from ..turns import step_aside
from ..web.router import GET, NO_BODY, POST
from . import fields

VRAM_TOTAL_GB = 24.0
IDLE_VRAM_GB = 1.2
UNLOADS = {
    "/api/brisquel/unload": ("retouch", 2.5),
    "/api/brisquel/smart-select/unload": ("smart select", 1.1),
    "/api/harnoval/unload": ("sound", 3.0),
    "/api/quimbel/unload": ("enhance", 2.0),
    "/api/rtx-sr/unload": ("RTX super resolution", 0.8),
    "/api/rife/unload": ("frame interpolation", 0.4),
}


NO_OPENER = "No browser is available on this desktop to open the address"


def default_open_url(url: str) -> bool:
    """Hands the address to the desktop's opener; without a desktop nothing is opened."""
    opener = shutil.which("xdg-open")
    if not opener or not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
        return False
    try:
        subprocess.Popen(
            [opener, url],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            start_new_session=True,
        )
    except OSError:
        return False
    return True


NO_CHOOSER = "No folder chooser is available on this desktop: type the folder's path and press Apply"


def default_pick_folder():
    """The desktop's folder chooser; None when the user cancels it. Without one the page must
    hear so plainly: a silent "No folder selected" would read as a cancel."""
    zenity = shutil.which("zenity")
    if not zenity or not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
        raise HttpError(501, NO_CHOOSER)
    done = subprocess.run(
        [zenity, "--file-selection", "--directory", "--title=Choose the save location"],
        stdin=subprocess.DEVNULL,
        capture_output=True,
    )
    path = done.stdout.decode("utf-8", "replace").strip()
    return path if done.returncode == 0 and path else None


def _pick_lock(app) -> threading.Lock:
    return app.area_state("folder-chooser", threading.Lock)


def app_status(app, req):
    # records_lost: why some records are gone (a damaged database at a start), or None; said
    # at every start until the page tells that it has shown it.
    return {
        "ready": app.ready(),
        "queue_active": app.queue.active_count(),
        "version": "0.6.1",
        "records_lost": app.records_lost(),
    }


def records_lost_shown(app, req):
    app.records_lost_shown()
    return {"ok": True}


def gpu_status(app, req):
    busy = app.queue.running is not None
    with app.vram_lock:
        used = app.vram_used_gb + (9.5 if busy else 0.0)
    return {
        "temp_c": 67 if busy else 43,
        "vram_used_gb": round(min(used, VRAM_TOTAL_GB), 1),
        "vram_total_gb": VRAM_TOTAL_GB,
        "name": "Synthetic GPU (no models run here)",
    }


def vram_flush(app, req):
    with app.vram_lock:
        before = VRAM_TOTAL_GB - app.vram_used_gb
        app.vram_used_gb = IDLE_VRAM_GB
        after = VRAM_TOTAL_GB - app.vram_used_gb
    app.log("info", f"flushed graphics memory: {before:.1f} GB -> {after:.1f} GB free")
    return {"before_gb": round(before, 1), "after_gb": round(after, 1)}


def check_deps(app, req):
    checks = [{"name": "Python", "version": platform.python_version(), "status": "ok", "detail": ""}]
    version = ffmpeg.version()
    for name, found in (("FFmpeg", ffmpeg.ffmpeg_path()), ("FFprobe", ffmpeg.ffprobe_path())):
        checks.append(
            {
                "name": name,
                "version": (version or "") if found else "",
                "status": "ok" if found else "error",
                "detail": "" if found else f"{name.lower()} was not found: videos and sound cannot be made",
            }
        )
    try:
        where = app.settings.output_dir
        free_gb = shutil.disk_usage(where if where.exists() else app.config.data_dir).free / 1e9
        checks.append(
            {
                "name": "Disk space",
                "version": f"{free_gb:.1f} GB free",
                "status": "ok" if free_gb > 10 else "warn",
                "detail": "" if free_gb > 10 else "Less than 10 GB free in the save location",
            }
        )
    except OSError as err:
        checks.append({"name": "Disk space", "version": "", "status": "error", "detail": err.strerror or ""})
    checks.append(
        {
            "name": "CUDA",
            "version": "",
            "status": "warn",
            "detail": "No graphics card in use: this server makes synthetic outputs",
        }
    )
    return {"checks": checks}


def get_settings(app, req):
    return app.settings.as_dict()


def post_settings(app, req):
    out = app.settings.set_output_dir(req.body.get("output_dir"))
    app.log("info", "save location changed")
    return {"output_dir": out}


def pick(app, req):
    lock = _pick_lock(app)
    if not lock.acquire(blocking=False):
        raise HttpError(409, "A folder chooser is already open")
    try:
        step_aside()  # the user takes their time: the request loop goes on meanwhile
        path = (app.pick_folder or default_pick_folder)()
    finally:
        lock.release()
    if not path:
        raise HttpError(400, "No folder selected")
    return {"path": path}


def open_external(app, req):
    url = fields.outside_address(fields.text(req.body, "url", required=True, max_len=4096))
    # An address nothing could open is a failure, not an "ok".
    if not (app.open_url or default_open_url)(url):
        raise HttpError(501, NO_OPENER)
    return {"ok": True, "opened": True}


def unload(app, req):
    name, freed = UNLOADS[req.path]
    with app.vram_lock:
        app.vram_used_gb = max(IDLE_VRAM_GB, app.vram_used_gb - freed)
    return {"ok": True, "unloaded": name}


ROUTES = (
    GET("/api/app-status", app_status, light=True),
    POST("/api/app-status/records-lost/shown", records_lost_shown, body=NO_BODY),
    GET("/api/gpu-status", gpu_status, light=True),
    POST("/api/vram/flush", vram_flush, body=NO_BODY),
    GET("/api/system/check-deps", check_deps, side_effects=True),  # runs ffmpeg
    GET("/api/settings", get_settings),
    POST("/api/settings", post_settings),
    GET("/api/settings/pick-folder", pick, side_effects=True),  # a chooser on the desktop
    POST("/api/open-external", open_external),
    *(POST(path, unload) for path in UNLOADS),
)
