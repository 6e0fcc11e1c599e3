"""The model inventory with simulated downloads that report their progress and their end on
the event stream."""
import threading

from ..catalog.catalogues import MODEL_INVENTORY, MODEL_TIERS
from ..errors import HttpError
from ..web.router import GET, POST
from . import fields

_BY_KEY = {m[0]: m for m in MODEL_INVENTORY}
DOWNLOAD_STEPS = 4


class _Downloads:
    def __init__(self) -> None:
        self.running = set()
        self.lock = threading.Lock()


def _downloads(app) -> _Downloads:
    return app.area_state("model-downloads", _Downloads)


def status(app, req):
    models = [
        {"key": k, "display_name": n, "tier": t, "installed": app.models.installed(k), "size_mb": mb}
        for k, n, t, mb in MODEL_INVENTORY
    ]
    tiers = {}
    for tier in MODEL_TIERS:
        of_tier = [m for m in models if m["tier"] == tier]
        done = [m for m in of_tier if m["installed"]]
        tiers[tier] = {
            "installed": len(done),
            "total": len(of_tier),
            "installed_mb": sum(m["size_mb"] for m in done),
            "total_mb": sum(m["size_mb"] for m in of_tier),
        }
    downloads = _downloads(app)
    with downloads.lock:
        busy = sorted(downloads.running)
    return {"models": models, "tiers": tiers, "downloading": busy}


def _fetch(app, key: str) -> None:
    """Runs one download in steps, each reported on the event stream; a download the test
    switch fails breaks off halfway, as a lost connection would."""
    name = _BY_KEY[key][1]
    failing = key in app.config.failing_downloads
    steps = DOWNLOAD_STEPS // 2 if failing else DOWNLOAD_STEPS
    for step in range(1, steps + 1):
        threading.Event().wait(app.config.step_seconds)
        app.hub.publish(
            "model_download_progress", {"name": name, "key": key, "percent": round(100 * step / DOWNLOAD_STEPS)}
        )
    failed = failing
    if not failed:
        try:
            app.models.mark_installed(key)
        except HttpError as err:  # not on the disk, so not installed: say so
            app.log("warning", f"download of {name} could not be kept: {err.detail}")
            failed = True
    downloads = _downloads(app)
    with downloads.lock:
        downloads.running.discard(key)
    if failed:
        app.log("warning", f"download of {name} failed")
        app.hub.publish("model_download_failed", {"name": name, "key": key})
    else:
        app.log("info", f"downloaded {name}")
        app.hub.publish("model_download_complete", {"name": name, "key": key})


def download(app, req):
    key = fields.text(req.body, "key", required=True, max_len=100)
    if key not in _BY_KEY:
        raise HttpError(404, "Unknown model")
    if app.models.installed(key):
        return {"ok": True, "key": key, "status": "installed"}
    downloads = _downloads(app)
    with downloads.lock:
        if key in downloads.running:
            return {"ok": True, "key": key, "status": "downloading"}
        downloads.running.add(key)
    threading.Thread(target=_fetch, args=(app, key), name=f"download-{key}", daemon=True).start()
    return {"ok": True, "key": key, "status": "downloading"}


ROUTES = (
    GET("/api/models/status", status),
    POST("/api/models/download", download),
)
