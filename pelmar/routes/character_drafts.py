"""A picture saved as a new character draft (the canvas's "Save as Character"): the picture
becomes the draft's one reference at the angle the user chose."""
from ..errors import HttpError
from ..media.sniff import sniff
from ..store import confine
from ..store.characters import REFS_URL, public_character
from ..store.files import atomic_write_bytes
from ..store.names import new_id
from ..web.router import POST
from . import fields

# The angle numbers the page sends as shot numbers.
ANGLES = {1: "front", 2: "three_quarter", 3: "back", 4: "profile", 5: "closeup"}
DEFAULT_NAME = "New character"


def from_image(app, req):
    body = req.body
    picture = fields.b64_image(body.get("image"), "image", app.config.picture_limits)
    shot = fields.number(body, "shot_number", None, 1, 5, integer=True)
    if shot is None:
        raise HttpError(400, "shot_number is required")
    name = (fields.text(body, "name", "", 100) or "").strip() or DEFAULT_NAME
    character_id = new_id("char_")
    angle = ANGLES[shot]
    ref_name = f"{character_id}_{angle}{sniff(picture)[1]}"
    ref_path = confine.within(app.config.data_dir, "characters", "refs", ref_name)
    atomic_write_bytes(ref_path, picture, what="the character")
    record = {"character_id": character_id, "name": name, "description": "", "tags": [],
              "style": "realistic", "handle": "",
              "references": [{"type": angle, "url": REFS_URL + ref_name, "shot_number": shot}]}
    try:
        app.characters.put(character_id, record)
    except Exception:
        ref_path.unlink(missing_ok=True)
        raise
    app.log("info", f"saved character draft {character_id} ({angle})")
    return public_character(record)


ROUTES = (
    POST("/api/orbek/characters/from-image", from_image),
)


def register(router, app) -> None:
    router.add_table(ROUTES, app)
