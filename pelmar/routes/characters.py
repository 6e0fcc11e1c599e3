"""The character library as other modes read it: the list and the reference pictures.

Characters live in <data>/characters/characters.json (one record per id) with their
reference pictures in <data>/characters/refs/. The storyboard area adds the writing
requests to this module."""
from ..store import confine
from ..store.names import check_name, media_type
from ..store.records import JsonDict
from ..store.shapes import CHARACTER
from ..web.files import content_type_for
from ..web.router import FileResponse, HttpError

REFS_URL = "/api/orbek/characters/refs/"
_FIELDS = ("character_id", "name", "description", "tags", "style", "handle", "references",
           "validation_passed", "validation_issues", "validation_confidence")


def _public(record: dict) -> dict:
    out = {k: record.get(k) for k in _FIELDS}
    out["tags"] = [t for t in (record.get("tags") or []) if isinstance(t, str)]
    out["handle"] = record.get("handle") or ""
    out["style"] = record.get("style") or "realistic"
    out["description"] = record.get("description") or ""
    out["references"] = [r for r in (record.get("references") or [])
                         if isinstance(r, dict) and isinstance(r.get("type"), str) and isinstance(r.get("url"), str)]
    return out


def register(router, app) -> None:
    data = app.config.data_dir
    library = JsonDict(data, "characters/characters.json", app.log, CHARACTER)
    app.characters = library  # shared with the storyboard's own routes

    def list_characters(req):
        return {"characters": [_public(r) for r in library.values()]}

    def reference_file(req):
        name = check_name(req.params["name"])
        path = confine.existing_file(data, "characters", "refs", name) if media_type(name) == "image" else None
        if path is None:
            raise HttpError(404, "Reference not found")
        return FileResponse(path, content_type_for(path))

    router.get("/api/orbek/characters", list_characters)
    router.get("/api/orbek/characters/refs/{name}", reference_file)
