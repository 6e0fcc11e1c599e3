"""The model inventory with simulated downloads that report their end on the event stream."""
import threading

from ..catalog.catalogues import MODEL_INVENTORY, MODEL_TIERS
from ..web.router import HttpError
from . import fields

_BY_KEY = {m[0]: m for m in MODEL_INVENTORY}
DOWNLOAD_STEPS = 4


def installed(app, key: str) -> bool:
    state = app.models_state.get(key)
    if isinstance(state, bool):
        return state
    return _BY_KEY[key][4] and key not in app.config.missing_models


def register(router, app) -> None:
    downloading = set()
    lock = threading.Lock()

    def status(req):
        models = [{"key": k, "display_name": n, "tier": t, "installed": installed(app, k), "size_mb": mb}
                  for k, n, t, mb, _ in MODEL_INVENTORY]
        tiers = {}
        for tier in MODEL_TIERS:
            of_tier = [m for m in models if m["tier"] == tier]
            done = [m for m in of_tier if m["installed"]]
            tiers[tier] = {"installed": len(done), "total": len(of_tier),
                           "installed_mb": sum(m["size_mb"] for m in done),
                           "total_mb": sum(m["size_mb"] for m in of_tier)}
        with lock:
            busy = sorted(downloading)
        return {"models": models, "tiers": tiers, "downloading": busy}

    def fetch(key: str) -> None:
        name = _BY_KEY[key][1]
        for _ in range(DOWNLOAD_STEPS):
            threading.Event().wait(app.config.step_seconds)
        failed = key in app.config.failing_downloads
        if not failed:
            try:
                app.models_state.put(key, True)
            except HttpError as err:   # not on the disk, so not installed: say so
                app.log("warning", f"download of {name} could not be kept: {err.detail}")
                failed = True
        with lock:
            downloading.discard(key)
        if failed:
            app.log("warning", f"download of {name} failed")
            app.hub.publish("model_download_failed", {"name": name, "key": key})
        else:
            app.log("info", f"downloaded {name}")
            app.hub.publish("model_download_complete", {"name": name, "key": key})

    def download(req):
        key = fields.text(req.body, "key", required=True, max_len=100)
        if key not in _BY_KEY:
            raise HttpError(404, "Unknown model")
        if installed(app, key):
            return {"ok": True, "key": key, "status": "installed"}
        with lock:
            if key in downloading:
                return {"ok": True, "key": key, "status": "downloading"}
            downloading.add(key)
        threading.Thread(target=fetch, args=(key,), name=f"download-{key}", daemon=True).start()
        return {"ok": True, "key": key, "status": "downloading"}

    router.get("/api/models/status", status)
    router.post("/api/models/download", download)
