"""A picture saved as a new character draft (the canvas's "Save as Character"): the picture
becomes the draft's one reference at the angle the user chose."""
from ..errors import HttpError
from ..media.sniff import sniff
from ..store.characters import public_character, remove_references, write_reference
from ..store.names import new_id
from ..web.router import POST
from . import fields

# The angle numbers the canvas and the retouch editor send as shot numbers; the stored
# reference takes the library's own number for its angle.
ANGLES = {1: "front", 2: "three_quarter", 3: "back", 4: "profile", 5: "closeup"}
DEFAULT_NAME = "New character"


def from_image(app, req):
    body = req.body
    picture = fields.character_picture(body, "image", app.config.picture_limits)
    shot = fields.number(body, "shot_number", None, 1, 5, integer=True)
    if shot is None:
        raise HttpError(400, "shot_number is required")
    name = (fields.text(body, "name", "", 100) or "").strip() or DEFAULT_NAME
    character_id = new_id("char_")
    angle = ANGLES[shot]
    ref = write_reference(app.config.data_dir, picture, sniff(picture)[1], angle)
    record = {
        "character_id": character_id,
        "name": name,
        "description": "",
        "tags": [],
        "style": "realistic",
        "handle": "",
        "references": [ref],
    }
    try:
        app.characters.put(character_id, record)
    except Exception:
        remove_references(app.config.data_dir, [ref])
        raise
    app.log("info", f"saved character draft {character_id} ({angle})")
    return public_character(record)


ROUTES = (POST("/api/orbek/characters/from-image", from_image, max_body=fields.CHARACTER_PICTURE_BODY),)
