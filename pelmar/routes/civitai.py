"""The style catalogue: search, downloads into the installed styles, and the token."""
import re
import threading

from ..catalog.civitai import BY_ID, CATALOGUE, PAGE_SIZE, SORTS, style_key
from ..errors import HttpError
from ..jobs.markers import FAIL
from ..media.picture import picture_png
from ..store.records import RecordResource
from ..web.router import DELETE, GET, PATCH, POST, BytesResponse, FileResponse
from . import fields

INSTALLED_KEY = re.compile(r"^custom_[a-z0-9_]{1,80}$")
THUMBNAIL = re.compile(r"^(\d{1,9})-(\d{1,2})\.png$")
CURSOR = re.compile(r"[0-9]{1,6}")  # ASCII digits only: str.isdigit() also takes "²"
CATALOGUE_ID = re.compile(r"[0-9]{1,9}")
PREVIEW_SIZE = (384, 512)
UNAUTHORIZED_MARKER = "[[unauthorized]]"


def _installed_styles(app) -> RecordResource:
    return RecordResource(app.installed_styles, "No such installed style", INSTALLED_KEY, "Invalid style key")


def _installed_ids(app):
    return {str(item.get("civitai_id")) for item in app.installed_styles.values()}


def search(app, req):
    q = req.query.get("q", "")
    if len(q) > 500:
        raise HttpError(400, "The search text is too long")
    if UNAUTHORIZED_MARKER in q:
        raise HttpError(401, "Unauthorized")
    failure = FAIL.search(q)
    if failure:
        return {"results": [], "totalCount": 0, "hasMore": False, "nextCursor": "", "error": failure.group(1)}
    sort = req.query.get("sort") or "Most Downloaded"
    if sort not in SORTS:
        raise HttpError(400, "Unknown sort")
    cursor = req.query.get("cursor", "")
    if cursor and not CURSOR.fullmatch(cursor):
        raise HttpError(400, "Invalid cursor")
    nsfw = req.query.get("nsfw", "false") == "true"
    words = q.lower().split()
    found = [
        e
        for e in CATALOGUE
        if (nsfw or not e["nsfw"])
        and all(any(w in hay for hay in (e["name"].lower(), e["creator"].lower(), " ".join(e["tags"]))) for w in words)
    ]
    found.sort(key=SORTS[sort])
    start = int(cursor or 0)
    page = found[start : start + PAGE_SIZE]
    mine = _installed_ids(app)
    results = [{k: v for k, v in e.items() if k != "published"} | {"installed": str(e["id"]) in mine} for e in page]
    more = start + PAGE_SIZE < len(found)
    return {
        "results": results,
        "totalCount": len(found),
        "hasMore": more,
        "nextCursor": str(start + PAGE_SIZE) if more else "",
    }


def _address(body: dict, key: str) -> str:
    """A catalogue address kept with a style: http or https only, since the page hands it to
    the desktop's opener."""
    value = fields.text(body, key, "", 2000)
    return fields.outside_address(value) if value else ""


def _download_lock(app) -> threading.Lock:
    return app.area_state("style-downloads", threading.Lock)


def download(app, req):
    b = req.body
    name = fields.text(b, "name", required=True, max_len=200).strip()
    cid = b.get("civitai_id")
    if isinstance(cid, bool) or not isinstance(cid, (int, str)):
        raise HttpError(400, "civitai_id must be a number or text")
    # The download address is checked but never fetched: this catalogue lives on this machine.
    _address(b, "download_url")
    entry = BY_ID.get(int(cid)) if CATALOGUE_ID.fullmatch(str(cid)) else None
    key = style_key(name)
    trigger = fields.text_list(b, "trigger_words")
    record = {
        "key": key,
        "name": name,
        "civitai_id": cid,
        "strength": fields.number(b, "strength", 1.0, 0, 5),
        "thumbnail_url": f"/api/civitai/installed/{key}/preview",
        "size_mb": entry["size_mb"] if entry else 0,
        "base_model": fields.text(b, "base_model", "", 100),
        "trigger_words": trigger,
        "trigger_words_text": ", ".join(trigger),
        "description": fields.text(b, "description", ""),
        "prompt_sample": (entry["sample_images"][0]["prompt"] if entry else ""),
        "civitai_url": _address(b, "civitai_url"),
    }
    with _download_lock(app):
        held = app.installed_styles.get(key)
        # Names that differ only in case or punctuation share a key; the second would
        # silently replace the first, so it is refused. The same style again replaces itself.
        if held is not None and str(held.get("civitai_id")) != str(cid):
            raise HttpError(
                409,
                f"\u201c{name}\u201d would replace the installed style \u201c{held['name']}\u201d "
                "(their names differ only in case or punctuation); remove that one first",
            )
        # The preview first, so a listed style never points at a missing picture.
        app.style_previews.put(key, picture_png(entry["name"] if entry else name, "0", *PREVIEW_SIZE))
        app.installed_styles.put(key, record)
    app.log("info", f"installed style {key}")
    return {"ok": True, "key": key}


def _public(item):
    return {k: v for k, v in item.items() if k != "trigger_words_text"}


def installed(app, req):
    return {"items": [_public(i) for i in app.installed_styles.values()]}


def remove(app, req):
    key = req.params["key"]
    with _download_lock(app):
        _installed_styles(app).delete(key)
        app.style_previews.remove(key)
    app.log("info", f"removed style {key}")
    return {"ok": True}


def rename(app, req):
    styles = _installed_styles(app)
    key = styles.find(req.params["key"])
    styles.rename(key, fields.text(req.body, "name", required=True, max_len=200).strip())
    return {"ok": True}


def strength(app, req):
    styles = _installed_styles(app)
    key = styles.find(req.params["key"])
    value = fields.number(req.body, "strength", None, 0, 5)
    if value is None:
        raise HttpError(400, "strength is required")
    styles.patch(key, strength=value)
    return {"ok": True}


def preview(app, req):
    key = _installed_styles(app).find(req.params["key"])
    path = app.style_previews.path(key)
    if path is None:
        raise HttpError(404, "No preview")
    return FileResponse(path, "image/png")


def get_token(app, req):
    return {"has_token": app.tokens.has_token()}


def save_token(app, req):
    app.tokens.save(req.body.get("token"))
    app.log("info", "catalogue token " + ("saved" if app.tokens.has_token() else "cleared"))
    return {"ok": True, "has_token": app.tokens.has_token()}


def thumbnail(app, req):
    m = THUMBNAIL.match(req.params["name"])
    if not m or int(m.group(1)) not in BY_ID:
        raise HttpError(404, "No such picture")
    name = req.params["name"]
    thumbs = app.area_state("catalogue-thumbnails", dict)
    if name not in thumbs:
        if len(thumbs) > 256:
            thumbs.clear()
        entry = BY_ID[int(m.group(1))]
        thumbs[name] = picture_png(entry["name"], m.group(2), 384, 512)
    return BytesResponse(thumbs[name], "image/png")


ROUTES = (
    GET("/api/civitai/search", search),
    POST("/api/civitai/download", download),
    GET("/api/civitai/installed", installed),
    DELETE("/api/civitai/installed/{key}", remove),
    PATCH("/api/civitai/installed/{key}/name", rename),
    PATCH("/api/civitai/installed/{key}/strength", strength),
    GET("/api/civitai/installed/{key}/preview", preview),
    GET("/api/civitai/token", get_token),
    POST("/api/civitai/token", save_token),
    GET("/api/civitai/thumbnails/{name}", thumbnail),
)
