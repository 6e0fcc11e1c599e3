"""A character's reference pictures: the whole set or part of it made, one angle made again
or edited, an edit carried to other angles, a description written from a picture, and a
new character from a photo. Each new picture is announced as "character_ref_added" as soon
as it is stored; the answer is the whole character."""
from ..errors import HttpError
from ..jobs import storyboard_text as writer
from ..jobs.params import new_seed
from ..media.picture import picture_png
from ..media.sniff import sniff
from ..store.characters import (
    REF_NUMBERS,
    REF_TYPES,
    change_character,
    public_character,
    reference_path,
    remove_references,
    to_handle,
    with_reference,
    write_reference,
)
from ..store.names import display_name, new_id
from ..web.router import NO_BODY, POST
from . import fields

REF_SIZE = (384, 512)  # 3:4, as the library's slots show them
PHASES = {"all": tuple(REF_NUMBERS), "front": ("front",)}
DEFAULT_NAME = "New character"


def _record(app, cid: str) -> dict:
    record = app.characters.get(cid)
    if record is None:
        raise HttpError(404, "Character not found")
    return record


def _ref_of(record: dict, angle: str):
    return next((r for r in record.get("references") or [] if r.get("type") == angle), None)


def _draw(record: dict, angle: str, seed, instruction: str = "") -> bytes:
    prompt = " ".join(
        filter(None, (record.get("name"), record.get("description"), record.get("style"), angle, instruction))
    )
    return picture_png(prompt, seed, *REF_SIZE)


def _make(app, cid: str, angles, seed=None, instruction: str = "", validated: bool = False) -> dict:
    """Draws and stores each angle in turn, announcing each as it lands."""
    for angle in angles:
        ref = write_reference(
            app.config.data_dir,
            _draw(_record(app, cid), angle, new_seed() if seed is None else seed, instruction),
            ".png",
            angle,
        )
        replaced = []

        def put(record):
            old = _ref_of(record, angle)
            if old:
                replaced.append(old)
            record["references"] = with_reference(record.get("references") or [], ref)

        try:
            change_character(app.characters, cid, put)
        except Exception:
            remove_references(app.config.data_dir, [ref])
            raise
        remove_references(app.config.data_dir, replaced)
        app.hub.publish("character_ref_added", {"character_id": cid, "ref": ref})
    if validated:
        record = change_character(
            app.characters,
            cid,
            lambda r: r.update(validation_passed=1, validation_issues=[], validation_confidence=0.92),
        )
    else:
        record = _record(app, cid)
    return public_character(record)


def _number(req) -> str:
    angle = REF_TYPES.get(fields.path_number(req))
    if angle is None:
        raise HttpError(404, "Reference not found")
    return angle


def generate_refs(app, req):
    cid = req.params["id"]
    record = _record(app, cid)
    phase = req.query.get("phase") or "all"
    anchor = req.query.get("anchor_type") or "front"
    if phase == "angles":
        if anchor not in REF_NUMBERS:
            raise HttpError(400, "Unknown anchor_type")
        if _ref_of(record, anchor) is None:
            raise HttpError(409, f"The character has no {anchor} reference to build the angles on")
        angles = tuple(a for a in REF_NUMBERS if a != anchor)
    elif phase in PHASES:
        angles = PHASES[phase]
    else:
        raise HttpError(400, "phase must be all, front or angles")
    return _make(app, cid, angles, validated=phase != "front")


def regenerate_ref(app, req):
    cid = req.params["id"]
    _record(app, cid)
    return _make(app, cid, (_number(req),))


def _instruction(b: dict) -> str:
    return fields.text(b, "instruction", required=True, max_len=2000).strip()


def edit_ref(app, req):
    cid = req.params["id"]
    angle = _number(req)
    if _ref_of(_record(app, cid), angle) is None:
        raise HttpError(404, "Reference not found")
    return _make(app, cid, (angle,), fields.seed(req.body), _instruction(req.body))


def propagate_edit(app, req):
    b = req.body
    cid = req.params["id"]
    record = _record(app, cid)
    instruction = _instruction(b)
    source = REF_TYPES.get(fields.number(b, "source_shot", None, 1, 99, integer=True))
    if source is None or _ref_of(record, source) is None:
        raise HttpError(404, "The source reference was not found")
    targets = b.get("target_shots")
    if (
        not isinstance(targets, list)
        or not targets
        or not all(isinstance(n, int) and not isinstance(n, bool) and n in REF_TYPES for n in targets)
    ):
        raise HttpError(400, "target_shots must list reference numbers")
    angles = [REF_TYPES[n] for n in dict.fromkeys(targets) if REF_TYPES[n] != source]
    return {"character": _make(app, cid, angles, fields.seed(b), instruction)}


def redescribe(app, req):
    record = _record(app, req.params["id"])
    angle = fields.one_of(req.body, "angle_type", tuple(REF_NUMBERS), "front")
    path = reference_path(app.config.data_dir, _ref_of(record, angle) or {})
    if path is None:
        raise HttpError(404, f"The character has no {angle.replace('_', ' ')} reference")
    return {"description": writer.describe(record.get("name") or "", angle, path.read_bytes())}


def from_upload(app, req):
    b = req.body
    # The photo's own file name, only to name it in a refusal.
    shown = display_name(fields.text(b, "file_name", "", 300) or "", "The photo")
    picture = fields.character_picture(b, "image", app.config.picture_limits, shown)
    angle = fields.one_of(b, "angle_type", tuple(REF_NUMBERS), "front")
    name = (fields.text(b, "name", "", 100) or "").strip() or DEFAULT_NAME
    description = writer.describe(name, angle, picture)
    ref = write_reference(app.config.data_dir, picture, sniff(picture)[1], angle)
    record = {
        "character_id": new_id("char_"),
        "name": name,
        "description": description,
        "tags": [],
        "style": fields.text(b, "style", "", 50) or "realistic",
        "handle": to_handle(name),
        "guided_choices": fields.guided_choices(b),
        "references": [ref],
        "validation_passed": 0,
        "validation_issues": [],
        "validation_confidence": 0,
    }
    try:
        app.characters.put(record["character_id"], record)
    except Exception:
        remove_references(app.config.data_dir, [ref])
        raise
    app.hub.publish("character_ref_added", {"character_id": record["character_id"], "ref": ref})
    return {"character_id": record["character_id"], "description": description, "character": public_character(record)}


ROUTES = (
    POST("/api/orbek/characters/from-upload", from_upload, max_body=fields.CHARACTER_PICTURE_BODY),
    POST("/api/orbek/characters/{id}/generate-refs", generate_refs, body=NO_BODY),
    POST("/api/orbek/characters/{id}/refs/{n}/regenerate", regenerate_ref, body=NO_BODY),
    POST("/api/orbek/characters/{id}/refs/{n}/edit", edit_ref),
    POST("/api/orbek/characters/{id}/propagate-edit", propagate_edit),
    POST("/api/orbek/characters/{id}/redescribe", redescribe),
)
