"""The character library: the list, the reference pictures, and the records' own fields
(created, renamed, tagged, described, deleted)."""
import json

from ..errors import HttpError
from ..store import confine
from ..store.characters import (
    change_character,
    delete_character as delete_record,
    public_character,
    remove_references,
    to_handle,
)
from ..media.kinds import media_type
from ..store.names import check_name, new_id
from ..web.router import DELETE, GET, POST, PUT, BytesResponse, FileResponse
from ..web.files import content_type_for
from . import fields

MAX_TAGS = 64


def list_characters(app, req):
    """The list's JSON, made again only after a change of the records."""
    kept = app.area_state("character list", dict)
    version = app.characters.version  # read first: a change meanwhile leaves the text marked old
    made = kept.get("list")
    if made is None or made[0] != version:
        listed = {"characters": [public_character(r) for r in app.characters.values()]}
        made = kept["list"] = (version, json.dumps(listed, separators=(",", ":")).encode("utf-8"))
    return BytesResponse(made[1], "application/json")


def reference_file(app, req):
    name = check_name(req.params["name"])
    path = (
        confine.existing_file(app.config.data_dir, "characters", "refs", name) if media_type(name) == "image" else None
    )
    if path is None:
        raise HttpError(404, "Reference not found")
    return FileResponse(path, content_type_for(path))


def _tags(body: dict) -> list:
    tags = [t.strip()[:50] for t in fields.text_list(body, "tags", MAX_TAGS)]
    return list(dict.fromkeys(t for t in tags if t))


def _name(body: dict) -> str:
    return fields.text(body, "name", required=True, max_len=100).strip()


def create_character(app, req):
    b = req.body
    name = _name(b)
    record = {
        "character_id": new_id("char_"),
        "name": name,
        "description": fields.text(b, "description", "", 5000),
        "tags": _tags(b),
        "style": fields.text(b, "style", "", 50) or "realistic",
        "handle": to_handle(fields.text(b, "handle", "", 100)),
        "guided_choices": fields.guided_choices(b),
        "references": [],
        "validation_passed": 0,
        "validation_issues": [],
        "validation_confidence": 0,
    }
    app.characters.put(record["character_id"], record)
    return public_character(record)


def update_character(app, req):
    b = req.body
    changes = {}
    if "name" in b:
        changes["name"] = _name(b)
    if "tags" in b:
        changes["tags"] = _tags(b)
    if "description" in b:
        changes["description"] = fields.text(b, "description", "", 5000)
    if not changes:
        raise HttpError(400, "Give a name, tags or a description")
    return public_character(change_character(app.characters, req.params["id"], lambda r: r.update(changes)))


def delete_character(app, req):
    record = delete_record(app.characters, req.params["id"])
    remove_references(app.config.data_dir, record.get("references") or [])
    return {"ok": True}


ROUTES = (
    GET("/api/orbek/characters", list_characters),
    POST("/api/orbek/characters", create_character),
    PUT("/api/orbek/characters/{id}", update_character),
    DELETE("/api/orbek/characters/{id}", delete_character),
    GET("/api/orbek/characters/refs/{name}", reference_file),
)
